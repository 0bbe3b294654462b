#include "stencils/ToolChanger.h"

#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(ToolChanger) {
  t.field("APC", &ToolChanger::APC);
}

void ToolChanger::onPointerRelease() {
  if (APC) APC->OnMarkerDown();
}

}  // namespace pindora
