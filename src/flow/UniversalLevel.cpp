#include "flow/UniversalLevel.h"

#include <string>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(UniversalLevel) {
  t.field("Levels", &UniversalLevel::Levels).required();
}

void UniversalLevel::onCreate() {
  // A stored level with no level object here (a level folder removed, a
  // damaged store) reads as the first, for every reader of the key.
  // "MaxLevel" past the last level only opens them all, which the chooser
  // handles.
  scene().store().limit(keys::kActualLevel, 0, static_cast<int32_t>(Levels.size()) - 1);
  actualLevel = scene().store().getInt(keys::kActualLevel);
  if (Object* level = levelObject(actualLevel)) {
    level->setActive(true);
  } else {
    logWarning("UniversalLevel on '" + object().path() + "': the stored level " +
               std::to_string(actualLevel) + " has no level object; none is shown.");
  }
}

Object* UniversalLevel::levelObject(int index) const {
  if (index < 0 || index >= static_cast<int>(Levels.size())) return nullptr;
  return Levels[index].get();
}

}  // namespace pindora
