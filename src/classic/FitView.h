#pragma once
// Widens a camera's field of view so that a rectangle of the world, centred
// on the camera's axis at a given distance, fits the screen of any shape.
// Only the angle changes: objects at other distances keep their places
// relative to those in the rectangle.

#include "platform/scene.h"

namespace pindora {

class FitView : public Component {
 public:
  // Width and height of the rectangle, in world units.
  Vec2 Size{10, 5.6f};
  // From the camera to the rectangle's plane, along the view.
  float Distance = 10;

  // Called once before the first frame, and then each frame for a screen
  // that changes its shape.
  void onStart() override;
  void onUpdate() override;
};

}  // namespace pindora
