#pragma once
// A decorative body of the menu: a rigid body that falls onto a shelf,
// bounces a little, slides to a stop and then lies still, drawn as the
// interface element of its object. The body's position, in units of
// PixelsPerUnit reference pixels, offsets the element from where the scene
// placed it; the shelf is at height Floor.

#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class ShelfBody : public Component {
 public:
  float Floor = 0;
  float PixelsPerUnit = 100;
  // Share of the speed kept by a bounce.
  float Bounce = 0.35f;
  // How fast sliding on the shelf stops, per second.
  float Friction = 6;

  void onStart() override;
  // Called before each physics step: the shelf and the friction.
  void onFixedUpdate() override;
  void onUpdate() override;

  bool resting() const { return resting_; }

 private:
  Ref<Rigidbody> body_;
  Ref<UiElement> element_;
  Vec2 placed_{0, 0};
  bool resting_ = false;
};

}  // namespace pindora
