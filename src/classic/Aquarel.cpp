/*
 * Reads its mesh colour and its scene partners at start, then acts on release in one of two ways,
 * chosen by DoneButton.
 */
#include "classic/Aquarel.h"

#include "classic/ColorAdder.h"
#include "classic/PaintController.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(Aquarel) {
  t.field("DoneButton", &Aquarel::DoneButton);
  t.field("DB", &Aquarel::DB).required();
  t.needsTag("PaintController");
  t.needsTag("ColorAdder");
}

void Aquarel::onStart() {
  if (Object* ca = scene().findWithTag("ColorAdder")) CA = ca->get<ColorAdder>();
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
  auto* mesh = object().get<MeshRenderer>();
  if (mesh && mesh->material) mainColor = mesh->material->colour;
  // Comes last, so the done button already holds its controller when it is switched on later.
  if (DoneButton) object().setActive(false);
}

void Aquarel::onPointerRelease() {
  if (DoneButton) {
    object().setActive(false);
    if (PC) PC->ReturnToStart();
    return;
  }
  // The colour must be in the controller's gradient before the strip is redrawn, since SetGradient
  // draws from that list.
  if (PC) PC->AddColorInGradient(mainColor);
  if (CA) CA->SetGradient();
  if (DB) DB->setActive(true);
}

}  // namespace pindora
