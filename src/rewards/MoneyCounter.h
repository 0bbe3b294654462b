#pragma once
// The balance display: counts toward the stored "Money" one step a frame
// and grows leftward with the number of digits.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class MoneyCounter : public Component {
 public:
  Ref<UiText> balanceText;
  Vec3 StartPos{0, 0, 0};
  // Leftward shift per character of the balance text.
  float MovingOnTheOnePoint = 0;
  int32_t ActualMoney = 0;

  // Called once before the first frame: shows the stored balance at once.
  void onStart() override;
  void onUpdate() override;
};

}  // namespace pindora
