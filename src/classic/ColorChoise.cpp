/*
 * Takes the pot's colour from its mesh once at start and passes it to the controller on release.
 */
#include "classic/ColorChoise.h"

#include "classic/PaintController.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(ColorChoise) {
  t.needsTag("PaintController");
}

void ColorChoise::onStart() {
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
  auto* mesh = object().getInChildren<MeshRenderer>();
  // With no mesh or material the pot keeps its default black.
  if (mesh && mesh->material) mainColor = mesh->material->colour;
}

void ColorChoise::onPointerRelease() {
  if (PC) PC->SetColor(mainColor);
}

}  // namespace pindora
