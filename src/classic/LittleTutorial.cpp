/*
 * Leads a new player from one arrow to the next and then to the save button. The step is kept in
 * tut and advanced on fixed updates by the controller's panel and one card's Status. The store
 * gets its 1 only at the last step, so a tutorial left halfway starts again.
 */
#include "classic/LittleTutorial.h"

#include "classic/PaintController.h"
#include "classic/Stencil.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(LittleTutorial) {
  t.single();
  t.field("Arrow1", &LittleTutorial::Arrow1).required();
  t.field("Arrow2", &LittleTutorial::Arrow2).required();
  t.field("ButtonSave", &LittleTutorial::ButtonSave).required();
  t.needsTag("PaintController");
  t.needsTag("Stencil");
}

namespace {

void show(const Ref<Object>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void LittleTutorial::onStart() {
  Store& store = scene().store();
  if (!store.has(keys::kTutorial)) store.setInt(keys::kTutorial, 0);
  tut = store.getInt(keys::kTutorial);
  findWatched();
  if (tut != 0) {
    setEnabled(false);
    return;
  }
  show(Arrow1, true);
  show(Arrow2, false);
  show(ButtonSave, false);
}

void LittleTutorial::findWatched() {
  // Retried on each fixed update while a reference is still empty.
  if (!St) {
    if (Object* card = scene().findWithTag("Stencil")) St = card->get<Stencil>();
  }
  if (!PC) {
    if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
  }
}

void LittleTutorial::onFixedUpdate() {
  findWatched();
  if (!PC || !St) return;
  const int panel = PC->Interface();
  const int card = St->Status;
  switch (tut) {
    case 0:
      if (panel > 0) {
        tut = 1;
        show(Arrow1, false);
      } else {
        // Entering (-1) and Home (0) show the arrow; a card sent to its second pose hides it.
        show(Arrow1, card <= 0);
      }
      break;
    case 1:
      if (panel == 0 && card == 0) {
        show(Arrow2, true);
      } else {
        show(Arrow2, false);
        // An open panel only hides the arrow; a card that has left Home ends the step.
        if (card > 0) tut = 2;
      }
      break;
    default:
      scene().store().setInt(keys::kTutorial, 1);
      show(Arrow2, false);
      show(ButtonSave, true);
      setEnabled(false);
      break;
  }
}

}  // namespace pindora
