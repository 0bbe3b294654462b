#pragma once
// The brush cursor: the brush object that rides under the finger while the
// roller paints, spins its drum and turns to face the stroke.

#include "platform/scene.h"

namespace pindora {

class AutoPaintMe;
class AutoPaintController;

class AutoPen : public Component {
 public:
  Ref<Object> Pencil;
  Ref<Object> Pastel;
  Ref<Object> Marker;
  Ref<Object> Roller;
  Ref<Object> RollerChild;
  Ref<Object> actualBrush;
  Ref<AutoPaintMe> PM;
  Ref<AutoPaintController> PC;
  Vec3 previousPos{0, 0, 0};
  Ref<Object> TurningDown;
  bool First = false;

  // Called once before the first frame: hides the pencil and the pastel.
  void onStart() override;
  // Called when the pointer comes up after a press on the picture.
  void onPointerRelease() override;

  // Called by the canvas at the first painted roller step of a stroke.
  void OnDown();
  // Called by the canvas at every later painted roller step.
  void OnDrag();
};

}  // namespace pindora
