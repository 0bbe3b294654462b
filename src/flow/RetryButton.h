#pragma once
// The end screen's "retry" button: plays the same level again.

#include "platform/scene.h"

namespace pindora {

class RetryButton : public Component {
 public:
  void OnButton();
};

}  // namespace pindora
