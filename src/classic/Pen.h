#pragma once
// The brush cursor of the classic mode: the object of the brush in use rides
// under the finger while the pointer is down on the picture. The roller shows
// once its stroke has a direction and lies across it, its drum spinning as it
// travels.

#include "platform/scene.h"

namespace pindora {

class PaintMe;
class PaintController;

class Pen : public Component {
 public:
  Ref<Object> Eraser;
  Ref<Object> Pencil;
  Ref<Object> Pastel;
  Ref<Object> Marker;
  Ref<Object> Roller;
  // Spun about its own z axis.
  Ref<Object> RollerChild;
  Ref<Object> actualBrush;
  Ref<PaintMe> PM;
  Ref<PaintController> PC;
  Vec3 previousPos{0, 0, 0};

  // Called once before the first frame: hides the eraser, pencil and pastel.
  void onStart() override;
  // Shows the current brush's object under the pointer.
  void onPointerPress() override;
  void onPointerDrag() override;
  void onPointerRelease() override;
};

}  // namespace pindora
