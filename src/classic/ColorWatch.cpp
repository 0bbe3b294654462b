#include "classic/ColorWatch.h"

#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ColorWatch) {
  t.needsTag("PaintController");
}

void ColorWatch::onStart() {
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
  rend = object().get<MeshRenderer>();
  // A named material is shared by every mesh that names it; only this mesh
  // takes the colour.
  if (rend && rend->material) rend->material = std::make_shared<Material>(*rend->material);
}

void ColorWatch::onFixedUpdate() {
  if (PC && rend && rend->material) rend->material->colour = PC->actualColor();
}

}  // namespace pindora
