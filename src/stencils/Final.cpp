/*
 * Switches the scene from painting to the end screen in a single call, by turning tagged objects
 * and the linked ones on or off.
 */
#include "stencils/Final.h"

#include "platform/physics.h"
#include "platform/registry.h"
#include "stencils/FinalMoving.h"

namespace pindora {

PINDORA_COMPONENT(Final) {
  // ToFinal relies on both tags being present, with a FinalMoving on the first and a BoxCollider
  // on the second.
  t.needsTag("Level");
  t.needsTag("Drawing");
  t.field("Konfetti", &Final::Konfetti).required();
  t.field("SaveButton", &Final::SaveButton).required();
  t.field("QuitButton", &Final::QuitButton).required();
  t.field("FinalButtons", &Final::FinalButtons).required();
  t.field("Tools", &Final::Tools).required();
  t.method("ToFinal", &Final::ToFinal);
}

void Final::ToFinal() {
  Scene& s = scene();
  // Switching it on runs its onEnable, which takes the camera's current pose as the start of the
  // move.
  s.findWithTag("Level")->get<FinalMoving>()->setEnabled(true);
  // The canvas takes no more strokes.
  s.findWithTag("Drawing")->get<BoxCollider>()->setEnabled(false);
  Konfetti->setActive(true);
  for (Object* card : s.findAllWithTag("Stencil")) card->setActive(false);
  Tools->setActive(false);
  SaveButton->setActive(false);
  QuitButton->setActive(false);
  FinalButtons->setActive(true);
}

}  // namespace pindora
