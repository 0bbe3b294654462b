#pragma once
// "Level N" at the start of play: one second shown, one second fading.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class LevelLabel : public Component {
 public:
  float Timer = 0;
  Ref<UiText> text;

  // Called each time it is switched on.
  void onEnable() override;
  // Removes the label when its time is up.
  void onUpdate() override;
};

}  // namespace pindora
