/*
 * Makes the component types known by calling one registration function for each folder, platform
 * first. A new folder of components needs its own call here, or scene files cannot use its types.
 */
#include "app/GameComponents.h"

#include "canvas/CanvasComponents.h"
#include "classic/ClassicComponents.h"
#include "export/ExportComponents.h"
#include "flow/FlowComponents.h"
#include "gallery/GalleryComponents.h"
#include "platform/PlatformComponents.h"
#include "rewards/RewardsComponents.h"
#include "services/ServicesComponents.h"
#include "stencils/StencilsComponents.h"

namespace pindora {

void registerGameComponents() {
  registerPlatformComponents();
  registerCanvasComponents();
  registerStencilsComponents();
  registerRewardsComponents();
  registerServicesComponents();
  registerFlowComponents();
  registerExportComponents();
  registerGalleryComponents();
  registerClassicComponents();
}

}  // namespace pindora
