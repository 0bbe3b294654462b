#pragma once
// The gradient strip: the gradient drawn into a one-pixel-high texture.

#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintController;

class AutoColorAdder : public Component {
 public:
  static constexpr int kWidth = 512;

  TexturePtr tex;
  Ref<AutoPaintController> APC;
  MaterialPtr mat;

  // Called once before the first frame: makes the strip and shows it.
  void onStart() override;

  // Redraws the strip from the gradient; the last pixel is left alone.
  void SetGradient();
};

}  // namespace pindora
