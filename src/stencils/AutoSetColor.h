#pragma once
// One palette swatch: a tap picks its colour into the gradient (roller) or
// makes it the single colour (pencil, pastel, marker).

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoColorAdder;
class AutoPaintController;

class AutoSetColor : public Component {
 public:
  Ref<AutoColorAdder> ACA;
  Ref<AutoPaintController> APC;
  Colour mainColor;
  bool ClearButton = false;
  // -1 while this swatch's colour is not in the gradient through it.
  int ColorPositionInGradient = -1;
  Ref<Outline> OL;
  Ref<Object> mColor;
  Ref<MeshCollider> MC;
  float Timer = 0;

  // Called each time the swatch is shown: takes its colour and resets its look.
  void onEnable() override;
  // Switches the collider back on after a pick.
  void onUpdate() override;
  // Called when the pointer goes down on the swatch.
  void onPointerPress() override;
  // Called when the pointer comes up after a press on the swatch.
  void onPointerRelease() override;

 private:
  // The press came while the palette stood still.
  bool pressTaken_ = false;
};

}  // namespace pindora
