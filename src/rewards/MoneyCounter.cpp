/*
 * Shows the stored balance and rolls the shown number toward it frame by frame. The text itself is
 * the state: an update parses the number on display, compares it with the store, writes back a
 * nearer one and moves the object left to fit its length.
 */
#include "rewards/MoneyCounter.h"

#include <charconv>
#include <string>

#include "platform/registry.h"
#include "platform/store.h"
#include "rewards/UiPlacement.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(MoneyCounter) {
  t.field("balanceText", &MoneyCounter::balanceText);
  t.field("StartPos", &MoneyCounter::StartPos);
  t.field("MovingOnTheOnePoint", &MoneyCounter::MovingOnTheOnePoint);
  t.field("ActualMoney", &MoneyCounter::ActualMoney);
  t.needsComponent<UiText>(true);
}

void MoneyCounter::onStart() {
  Object& o = object();
  StartPos = placeOf(o);
  balanceText = o.getInChildren<UiText>(true);
  balanceText->text = std::to_string(scene().store().getInt(keys::kMoney));
  const float shift = MovingOnTheOnePoint * static_cast<float>(balanceText->text.size());
  setPlace(o, StartPos - Vec3(shift, 0, 0));
}

void MoneyCounter::onUpdate() {
  ActualMoney = scene().store().getInt(keys::kMoney);
  const std::string& shownText = balanceText->text;
  int32_t shown = 0;
  std::from_chars(shownText.data(), shownText.data() + shownText.size(), shown);
  if (shown == ActualMoney) return;
  // Big gaps close in hundreds, the rest one by one: never past the balance.
  const int64_t gap = static_cast<int64_t>(ActualMoney) - shown;
  // From 250 toward 480 it shows 350, 450, then 451, 452 and so on, as a gap of 100 or less closes
  // by ones.
  const int32_t step = (gap > 100 || gap < -100) ? 100 : 1;
  shown += gap > 0 ? step : -step;
  balanceText->text = std::to_string(shown);
  const float shift = MovingOnTheOnePoint * static_cast<float>(balanceText->text.size());
  // The shift is taken from StartPos, not from the current place, so shifts never add up.
  setPlace(object(), {StartPos.x - shift, StartPos.y, StartPos.z});
}

}  // namespace pindora
