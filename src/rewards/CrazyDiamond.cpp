#include "rewards/CrazyDiamond.h"

#include <algorithm>

#include "platform/registry.h"
#include "rewards/UiPlacement.h"

namespace pindora {

PINDORA_COMPONENT(CrazyDiamond) {
  t.field("PartialColorCollector", &CrazyDiamond::PartialColorCollector);
  t.field("ColorCollector", &CrazyDiamond::ColorCollector);
  t.field("Timer", &CrazyDiamond::Timer);
  t.field("DiamondIsActive", &CrazyDiamond::DiamondIsActive);
  t.required("DPos", &CrazyDiamond::DPos);
  t.required("Diamond", &CrazyDiamond::Diamond);
  t.field("MaxTime", &CrazyDiamond::MaxTime);
}

void CrazyDiamond::onStart() {
  PartialColorCollector.clear();
  ColorCollector.clear();
  Timer = 0;
}

void CrazyDiamond::onUpdate() {
  if (PartialColorCollector.empty()) {
    DiamondIsActive = false;
    return;
  }
  if (!DiamondIsActive) return;
  // The timer rests between payouts, so only the very first diamond of a
  // picture leaves without a wait.
  Timer -= scene().deltaTime();
  if (Timer >= 0) return;
  Timer = MaxTime;
  Scene& s = scene();
  Object* diamond = s.instantiate(*Diamond);
  const Vec3 at = placeOf(DPos->object());
  const float r1 = s.random();
  const float r2 = s.random();
  setPlace(*diamond, {at.x + 140 * r1 - 70, at.y + 140 * r2 - 70, at.z});
  // The template is kept switched off in the scene so that it never pays itself.
  diamond->setActive(true);
  PartialColorCollector.erase(PartialColorCollector.begin());
}

void CrazyDiamond::AddColorInCollection(Colour clr) {
  if (std::find(ColorCollector.begin(), ColorCollector.end(), clr) != ColorCollector.end()) return;
  ColorCollector.push_back(clr);
  PartialColorCollector.push_back(clr);
}

}  // namespace pindora
