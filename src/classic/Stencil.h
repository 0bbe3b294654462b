#pragma once
// A classic stencil card. It rests beside the picture, is offered with the
// other cards at its second pose, and is laid on the picture, where it masks
// the classic canvas until a resting card is pressed. Each leg between two
// poses takes a quarter of a second, whatever its length.

#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace pindora {

class Stencil : public Component {
 public:
  // The card's leg.
  // Home is also the state of a resting card.
  enum Leg { Entering = -1, Home = 0, ToSecond = 1, ToPicture = 2, HomeFromSecond = 3 };

 private:
  Ref<Object> FirstPose;
  Ref<Object> Drawing;

 public:
  Ref<Object> SecondPose;
  int Status = Entering;

 private:
  // One over the seconds of a leg.
  float MovingSpeed = 4;
  Ref<BoxCollider> coll;

 public:
  bool OnPosition = false;

  // Called once before the first frame: marks the resting pose and steps
  // back out of it, so that the card enters.
  void onStart() override;
  void onUpdate() override;
  // A press on the card: pressed and released on its collider.
  void onPointerRelease() override;

  Object* firstPose() const { return FirstPose.get(); }

 private:
  // Every card of the scene, this one included.
  std::vector<Stencil*> allCards() const;
  void arrive(const Object& B, bool collider);
};

}  // namespace pindora
