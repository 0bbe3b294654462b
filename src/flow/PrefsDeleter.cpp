/*
 * Empties the store, so the stored level and highest opened level go too.
 */
#include "flow/PrefsDeleter.h"

#include "platform/registry.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(PrefsDeleter) {}

void PrefsDeleter::onCreate() {
  scene().store().removeAll();
}

}  // namespace pindora
