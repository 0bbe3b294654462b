#pragma once
// Gives a decorative physics body one random push and spin when it first
// becomes active; the simulation carries it on from there.

#include "platform/scene.h"

namespace pindora {

class MovingObjects : public Component {
 public:
  void onStart() override;

 private:
  float MovingForce = 6;
  float RotForce = 2;
};

}  // namespace pindora
