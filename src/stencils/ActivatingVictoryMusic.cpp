#include "stencils/ActivatingVictoryMusic.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"

namespace pindora {

PINDORA_COMPONENT(ActivatingVictoryMusic) {
  t.field("AS", &ActivatingVictoryMusic::AS);
  t.field("AC", &ActivatingVictoryMusic::AC);
  t.field("MaxLevel", &ActivatingVictoryMusic::MaxLevel);
  t.field("tallo", &ActivatingVictoryMusic::tallo);
  t.field("Pulsation", &ActivatingVictoryMusic::Pulsation);
  t.field("GeneralMaxLevel", &ActivatingVictoryMusic::GeneralMaxLevel);
}

void ActivatingVictoryMusic::onStart() {
  Store& store = scene().store();
  tallo->CompleteEvent();
  AS->clip = AC;
  AS->play();
  MaxLevel = store.getInt("MaxLevel");
  if (MaxLevel < GeneralMaxLevel) {
    // Replaying an earlier level leaves the highest open one as it is; a
    // level index beyond the stored maximum still opens no more than the
    // last level.
    const int32_t next = std::max(store.getInt("MaxLevel"), store.getInt("actualLevel") + 1);
    store.setInt("MaxLevel", std::min(next, GeneralMaxLevel));
  }
  MaxLevel = store.getInt("MaxLevel");
  // The overlay is gone for good.
  Pulsation->destroy();
}

}  // namespace pindora
