#pragma once
// A one-second swell to 1.25 times the scale and back, to draw the eye.

#include "platform/scene.h"

namespace pindora {

class BiggerSmaller : public Component {
 public:
  Vec3 PrimalScale{1, 1, 1};
  float Timer = 0;

  // Called each time it is switched on: the swell starts over.
  void onEnable() override;
  // Switches itself off when the swell is done.
  void onUpdate() override;
};

}  // namespace pindora
