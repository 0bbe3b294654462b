/*
 * Notes at the press whether the controller takes it, and at the release calls OnMarkerDown if it
 * still does.
 */
#include "stencils/ToolChanger.h"

#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(ToolChanger) {
  t.field("APC", &ToolChanger::APC);
}

void ToolChanger::onPointerPress() {
  pressTaken_ = APC && APC->takesPress();
}

void ToolChanger::onPointerRelease() {
  if (APC && pressTaken_ && APC->takesPress()) APC->OnMarkerDown();
  // Cleared on both paths, so one press changes the tool at most once.
  pressTaken_ = false;
}

}  // namespace pindora
