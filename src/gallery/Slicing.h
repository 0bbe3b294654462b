#pragma once
// Turns drags into steps through the gallery: a horizontal drag turns the
// camera by 4 degrees per screen width, and on release a turn of more than a
// degree steps to the next or the previous composition while the camera
// springs back to rest. The arrow keys and the mouse wheel step as well.

#include "platform/math.h"
#include "platform/scene.h"

namespace pindora {

class Gallery;

class Slicing : public Component {
 public:
  // Degrees the camera turns for a drag across the whole screen width.
  static constexpr float kDegreesPerWidth = 4.0f;
  // A turn of more than this many degrees steps on release.
  static constexpr float kStepTurn = 1.0f;
  // Rounding of the Euler angles read back each frame, far below what an eye
  // sees: a drag of exactly a quarter width must not step.
  static constexpr float kTurnSlack = 1e-3f;

  Ref<Object> Cam;
  Ref<Gallery> Gllry;

 private:
  float StartPoint = 0;
  float ActualPoint = 0;
  Vec3 ZeroAngles{0, 0, 0};
  Quat StartRot{1, 0, 0, 0};
  bool First = true;

 public:
  // Called once when created: takes the camera's resting pose.
  void onCreate() override;
  void onUpdate() override;

  // The angle in degrees between two rotations as the release compares
  // them; 0 when their dot product is above 1 - 1e-6.
  static float turnBetween(Quat a, Quat b);
};

}  // namespace pindora
