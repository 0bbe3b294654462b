#include "rewards/DisProfit.h"

#include <algorithm>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(DisProfit) {
  t.field("Timer", &DisProfit::Timer);
  t.field("text", &DisProfit::text).required();
  t.method("ShowProfit", &DisProfit::ShowProfit);
}

void DisProfit::onStart() {
  Timer = 0;
  text = get<UiText>();
  text->colour.a = 0;
}

void DisProfit::onUpdate() {
  if (Timer > 0) {
    Timer = std::max(0.0f, Timer - scene().deltaTime());
    // Above 1 the label shows opaque: a second in full, then a second fading.
    text->colour.a = Timer;
  }
}

void DisProfit::ShowProfit(int Profit) {
  text->text = "+" + std::to_string(Profit);
  Timer = 2;
}

}  // namespace pindora
