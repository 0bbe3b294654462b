#pragma once
// One diamond: waits a second where it popped up, then flies to the money
// icon and pays on arrival.

#include "platform/scene.h"

namespace pindora {

class DiamondMoving : public Component {
 public:
  Ref<Object> MainDiamond;
  // The wait before the flight.
  float Timer = 0;

  // Called once before the diamond's first frame.
  void onStart() override;
  void onUpdate() override;
};

}  // namespace pindora
