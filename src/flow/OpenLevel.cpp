/*
 * Turns the release of a press on a card into a running level without loading a scene. It checks
 * the lock, copies the camera's pose, swaps the level objects, records the choice in the store,
 * and only then swaps the chooser for the play canvas and starts painting.
 */
#include "flow/OpenLevel.h"

#include "flow/BackButton.h"
#include "flow/StartPainting.h"
#include "flow/UniversalLevel.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"
#include "stencils/GameMusicActivating.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(OpenLevel) {
  t.needsTag("Drawing");
  t.field("UL", &OpenLevel::UL).required();
  t.field("actualLevel", &OpenLevel::actualLevel);
  t.field("ChooseLevel", &OpenLevel::ChooseLevel).required();
  t.field("GamePlayCanvas", &OpenLevel::GamePlayCanvas).required();
  t.field("ColorAdder", &OpenLevel::ColorAdder).required();
  t.field("StartPosForGame", &OpenLevel::StartPosForGame).required();
  t.field("Cam", &OpenLevel::Cam).required();
  t.field("GMA", &OpenLevel::GMA).required();
  t.field("tallo", &OpenLevel::tallo).required();
}

void OpenLevel::onStart() {
  ColorAdder->setActive(true);
}

void OpenLevel::onPointerRelease() {
  Store& store = scene().store();
  // A locked card leaves here, before anything has changed.
  if (actualLevel > store.getInt(keys::kMaxLevel)) return;
  GMA->Activate();
  StartPosForGame->setPosition(Cam->position());
  StartPosForGame->setEulerAngles(Cam->eulerAngles());
  UL->object().setActive(true);
  // The old level is read before the key is overwritten below, and hidden before the chosen one is
  // shown, so reopening the same level leaves it visible.
  if (Object* shown = UL->levelObject(store.getInt(keys::kActualLevel))) shown->setActive(false);
  if (Object* chosen = UL->levelObject(actualLevel)) chosen->setActive(true);
  store.setInt(keys::kActualLevel, actualLevel);
  // Back from this play leads to the chooser again.
  store.setInt(BackButton::kKey, 2);
  GamePlayCanvas->setActive(true);
  ChooseLevel->setActive(false);
  startPainting(scene());
  tallo->BeginEvent();
}

}  // namespace pindora
