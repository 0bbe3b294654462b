#pragma once
// Shows a random compliment one second after it is switched on.

#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class ComplimentLabel : public Component {
 public:
  std::vector<std::string> compliment;
  Ref<UiText> text;
  float Timer = 0;

  // Called each time it is switched on: picks the compliment, hides it.
  void onEnable() override;
  // Runs until the compliment shows.
  void onUpdate() override;
};

}  // namespace pindora
