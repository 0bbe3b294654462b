#pragma once
// A gentle back-and-forth along one direction, to draw the eye to a hint.

#include "platform/scene.h"

namespace pindora {

class Bob : public Component {
 public:
  // The offset at the far end of the swing, in the parent's axes.
  Vec3 Offset{0, 0, 0.1f};
  // Swings a second.
  float Rate = 1.2f;

  // Called once before the first frame: remembers where the swing starts.
  void onStart() override;
  void onUpdate() override;

 private:
  Vec3 home_{0, 0, 0};
  float phase_ = 0;
};

}  // namespace pindora
