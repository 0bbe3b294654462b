#include "stencils/ActivatingVictoryMusic.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(ActivatingVictoryMusic) {
  t.field("AS", &ActivatingVictoryMusic::AS).required();
  t.field("AC", &ActivatingVictoryMusic::AC).required();
  t.field("MaxLevel", &ActivatingVictoryMusic::MaxLevel);
  t.field("tallo", &ActivatingVictoryMusic::tallo).required();
  t.field("Pulsation", &ActivatingVictoryMusic::Pulsation).required();
  t.field("GeneralMaxLevel", &ActivatingVictoryMusic::GeneralMaxLevel);
}

void ActivatingVictoryMusic::onStart() {
  Store& store = scene().store();
  tallo->CompleteEvent();
  AS->clip = AC;
  AS->play();
  MaxLevel = store.getInt(keys::kMaxLevel);
  if (MaxLevel < GeneralMaxLevel) {
    // Replaying an earlier level leaves the highest open one as it is; a
    // level index beyond the stored maximum still opens no more than the
    // last level.
    const int64_t next = std::max<int64_t>(store.getInt(keys::kMaxLevel),
                                           int64_t{store.getInt(keys::kActualLevel)} + 1);
    store.setInt(keys::kMaxLevel, static_cast<int32_t>(std::min<int64_t>(next, GeneralMaxLevel)));
  }
  MaxLevel = store.getInt(keys::kMaxLevel);
  // The overlay is gone for good.
  Pulsation->destroy();
}

}  // namespace pindora
