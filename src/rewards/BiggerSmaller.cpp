/*
 * Animates the object's scale from a countdown that onEnable starts and onUpdate runs down.
 */
#include "rewards/BiggerSmaller.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(BiggerSmaller) {
  t.field("PrimalScale", &BiggerSmaller::PrimalScale);
  t.field("Timer", &BiggerSmaller::Timer);
}

void BiggerSmaller::onEnable() {
  Timer = 1;
  PrimalScale = object().localScale();
}

void BiggerSmaller::onUpdate() {
  Object& o = object();
  const float dt = scene().deltaTime();
  // Both ramps meet at Timer 0.5, where each gives 1 + 0.5 * 0.5 = 1.25, so the scale does not
  // jump.
  if (Timer > 0.5f) {
    o.setLocalScale(PrimalScale * (1 + 0.5f * (1 - Timer)));
    Timer -= dt;
    return;
  }
  o.setLocalScale(PrimalScale * (1 + 0.5f * Timer));
  Timer -= dt;
  if (Timer < 0) {
    o.setLocalScale(PrimalScale);
    setEnabled(false);
  }
}

}  // namespace pindora
