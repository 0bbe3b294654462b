#pragma once
// A paint pot of the roller's set, or that set's done button. A pot adds its
// colour to the gradient and brings the done button out; the done button
// closes the set.

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class ColorAdder;
class PaintController;

class Aquarel : public Component {
 public:
  Ref<ColorAdder> CA;
  Ref<PaintController> PC;
  // The colour of the pot's own mesh.
  Colour mainColor = Colour::black();
  bool DoneButton = false;
  Ref<Object> DB;

  // Called once before the first frame: a done button hides until a colour
  // is in the gradient.
  void onStart() override;
  void onPointerRelease() override;
};

}  // namespace pindora
