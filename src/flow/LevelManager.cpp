/*
 * Shows the one level object whose place, counted from one, equals the stored number: 1 shows
 * Levels[0], while 0 shows none.
 */
#include "flow/LevelManager.h"

#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(LevelManager) {
  t.required("Levels", &LevelManager::Levels);
}

void LevelManager::onCreate() {
  ActualLevel = scene().store().getInt(keys::kOldActualLevel);
  for (size_t i = 0; i < Levels.size(); ++i) {
    Levels[i]->setActive(static_cast<int>(i) + 1 == ActualLevel);
  }
}

}  // namespace pindora
