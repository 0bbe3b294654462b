#pragma once
// A button that leaves for the level chooser.

#include "platform/scene.h"

namespace pindora {

class ButtonInMenu : public Component {
 public:
  void OnActivateButton();
};

}  // namespace pindora
