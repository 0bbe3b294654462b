/*
 * Counts a second of game time down from each enabling, with Canv off, then swaps the objects over
 * and disables itself, so the next enabling starts afresh.
 */
#include "gallery/TempDissapear.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(TempDissapear) {
  t.field("Canv", &TempDissapear::Canv).required();
  t.field("Buttons", &TempDissapear::Buttons).required();
  t.field("Frames", &TempDissapear::Frames).required();
  t.field("Decor", &TempDissapear::Decor).required();
}

void TempDissapear::onEnable() {
  Timer = 1;
  Canv->setActive(false);
}

void TempDissapear::onUpdate() {
  Timer -= scene().deltaTime();
  // A Timer of exactly 0 still waits for another update.
  if (Timer >= 0) return;
  Canv->setActive(true);
  Buttons->setActive(true);
  Frames->setActive(false);
  Decor->setActive(false);
  setEnabled(false);
}

}  // namespace pindora
