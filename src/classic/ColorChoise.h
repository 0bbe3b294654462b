#pragma once
// A colour pot of the pencil, pastel or marker set: a press picks its colour
// and closes the panel.

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PaintController;

class ColorChoise : public Component {
 public:
  Ref<PaintController> PC;
  // The colour of the first mesh drawn on the pot or below it.
  Colour mainColor = Colour::black();

  // Called once before the first frame: takes the pot's colour.
  void onStart() override;
  void onPointerRelease() override;
};

}  // namespace pindora
