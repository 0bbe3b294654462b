#include "flow/UniversalLevel.h"

#include <string>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(UniversalLevel) {
  t.field("Levels", &UniversalLevel::Levels);
}

void UniversalLevel::onCreate() {
  actualLevel = scene().store().getInt("actualLevel");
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
