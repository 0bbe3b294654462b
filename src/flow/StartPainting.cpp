/*
 * Enables three components on one tagged object. The object and all three must exist, as no
 * pointer is tested here.
 */
#include "flow/StartPainting.h"

#include "canvas/AutoPaintMe.h"
#include "canvas/AutoPen.h"
#include "platform/scene.h"
#include "stencils/StencilManager.h"

namespace pindora {

void startPainting(Scene& scene) {
  Object* drawing = scene.findWithTag("Drawing");
  drawing->get<AutoPaintMe>()->setEnabled(true);
  drawing->get<AutoPen>()->setEnabled(true);
  drawing->get<StencilManager>()->setEnabled(true);
}

}  // namespace pindora
