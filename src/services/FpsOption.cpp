#include "services/FpsOption.h"

#include "platform/registry.h"
#include "platform/services.h"

namespace pindora {

PINDORA_COMPONENT(FpsOption) {
  // Before the label's own components wake.
  t.order(-1000);
}

void FpsOption::onCreate() {
  if (!scene().services().showFps) object().setActive(false);
}

}  // namespace pindora
