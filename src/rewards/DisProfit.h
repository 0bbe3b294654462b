#pragma once
// The "+amount" label that shows what a finished stencil earned.

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class DisProfit : public Component {
 public:
  float Timer = 0;
  Ref<UiText> text;

  // Called once before the first frame: the label starts invisible.
  void onStart() override;
  // Holds the label for a second, then fades it.
  void onUpdate() override;

  void ShowProfit(int Profit);
};

}  // namespace pindora
