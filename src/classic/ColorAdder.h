#pragma once
// The classic gradient strip: the roller's gradient drawn into a texture one
// pixel high, which a material shows in its "_SecondTex" slot.

#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PaintController;

class ColorAdder : public Component {
 public:
  static constexpr int kWidth = 512;

  TexturePtr tex;
  Ref<PaintController> PC;
  // Not used by the strip; the scene names the roller it belongs to.
  Ref<Object> SecondRoller;
  MaterialPtr mat;

  // Called once before the first frame: makes a white strip and shows it.
  void onStart() override;

  // Redraws the strip from the gradient; the last column is left alone.
  void SetGradient();
};

}  // namespace pindora
