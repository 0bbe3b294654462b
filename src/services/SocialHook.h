#pragma once
// Starts the social platform SDK, or reports an app activation to it, and
// stops game time while the SDK says nobody can see the game.

#include "platform/scene.h"

namespace pindora {

class SocialHook : public Component {
 public:
  void onCreate() override;
};

}  // namespace pindora
