/*
 * Whitens its texture through Bleach; tex is registered as required, hence used untested.
 */
#include "flow/NewWhiteSheet.h"

#include "flow/Bleach.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(NewWhiteSheet) {
  t.required("tex", &NewWhiteSheet::tex);
}

void NewWhiteSheet::onCreate() {
  Bleach::whiten(*tex);
}

}  // namespace pindora
