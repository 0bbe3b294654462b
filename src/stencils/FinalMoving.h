#pragma once
// Turns the finished picture up and brings the camera to its final pose.

#include "platform/scene.h"

namespace pindora {

class FinalMoving : public Component {
 public:
  static constexpr float kFinalAngle = 315;
  static constexpr float kTurnSpeed = 45;  // degrees per second

  Ref<Object> FinalPosOfLevel;
  Ref<Object> FinalPosOfCamera;
  Ref<Object> Cam;
  Vec3 camStPos{0, 0, 0};
  Vec3 camStRot{0, 0, 0};

  // Called each time it is switched on: the move starts from here.
  void onEnable() override;
  void onUpdate() override;

 private:
  // Seconds of the camera's one-second turn done so far.
  float turned_ = 0;
};

}  // namespace pindora
