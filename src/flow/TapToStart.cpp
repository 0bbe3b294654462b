/*
 * Moves between two screens: onCreate puts up the menu and finds the gradient strip, and Tap
 * reverses that and starts play, so Tap must come after onCreate.
 */
#include "flow/TapToStart.h"

#include "flow/StartPainting.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(TapToStart) {
  t.needsTag("AddColor");
  t.needsTag("Drawing");
  t.single();
  t.field("MainMenuCanvas", &TapToStart::MainMenuCanvas).required();
  t.field("GamePlayCanvas", &TapToStart::GamePlayCanvas).required();
  // Not required, because onCreate fills it in by tag.
  t.field("ColorAdder", &TapToStart::ColorAdder);
  t.method("Tap", &TapToStart::Tap);
}

void TapToStart::onCreate() {
  GamePlayCanvas->setActive(false);
  MainMenuCanvas->setActive(true);
  ColorAdder = scene().findWithTag("AddColor");
  ColorAdder->setActive(false);
}

void TapToStart::Tap() {
  ColorAdder->setActive(true);
  MainMenuCanvas->setActive(false);
  GamePlayCanvas->setActive(true);
  startPainting(scene());
}

}  // namespace pindora
