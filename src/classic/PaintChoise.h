#pragma once
// One tool of the classic panel. It glides to its second place while the
// tool choice is open and back to where it started otherwise; a press on it
// is a press on its brush.

#include "canvas/Brush.h"
#include "platform/scene.h"

namespace pindora {

class PaintController;

class PaintChoise : public Component {
 public:
  Vec3 StartPoint{0, 0, 0};
  Vec3 StartAngles{0, 0, 0};
  // Its position and Euler angles are the tool's place in the tool choice.
  Ref<Object> SecondPoint;
  Ref<PaintController> PC;
  Brush mainBrush = Brush::Pencil;
  float MovingSpeed = 8;

  // Called once before the first frame: records where the tool rests.
  void onStart() override;
  void onUpdate() override;
  void onPointerRelease() override;
};

}  // namespace pindora
