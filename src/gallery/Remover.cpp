/*
 * Asks for two presses before a removal: the first swaps Pic0 for Pic1, the second removes the
 * composition in view. Enabling the button again returns it to the first step.
 */
#include "gallery/Remover.h"

#include "gallery/Gallery.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Remover) {
  t.field("Pic0", &Remover::Pic0).required();
  t.field("Pic1", &Remover::Pic1).required();
  t.field("Gllry", &Remover::Gllry).required();
  t.method("Pressed", &Remover::Pressed);
}

void Remover::onEnable() {
  Phase = 0;
  Pic0->setActive(true);
  Pic1->setActive(false);
}

void Remover::Pressed() {
  if (Phase == 0) {
    Pic1->setActive(true);
    Pic0->setActive(false);
    Phase = 1;
    return;
  }
  // The phase stays 1 until the button is enabled again.
  Gllry->RemoveComposition();
}

}  // namespace pindora
