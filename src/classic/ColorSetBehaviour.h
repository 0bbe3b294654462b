#pragma once
// A colour set that glides in, turning, while the colour choice is open, and
// glides home and switches itself off once the panel closes.

#include "platform/scene.h"

namespace pindora {

class PaintController;

class ColorSetBehaviour : public Component {
 public:
  Vec3 StartPoint{0, 0, 0};
  Vec3 StartAngles{0, 0, 0};
  // Its position and Euler angles are those of the open set.
  Ref<Object> SecondPoint;
  Ref<PaintController> PC;
  float MovingSpeed = 8;

  // Called once before the first frame: records where the set waits.
  void onStart() override;
  void onUpdate() override;
};

}  // namespace pindora
