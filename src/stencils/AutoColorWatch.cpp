/*
 * Copies the controller's colour into the mesh's material by polling at each fixed step, and does
 * nothing while controller, renderer or material is missing.
 */
#include "stencils/AutoColorWatch.h"

#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(AutoColorWatch) {}

void AutoColorWatch::onStart() {
  Object* pc = scene().findWithTag("PaintController");
  APC = pc ? pc->get<AutoPaintController>() : nullptr;
  rend = object().get<MeshRenderer>();
}

void AutoColorWatch::onFixedUpdate() {
  if (APC && rend && rend->material) rend->material->colour = APC->actualColor();
}

}  // namespace pindora
