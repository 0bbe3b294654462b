/*
 * Swaps the menu and level panel for the chooser by switching whole objects on and off.
 */
#include "flow/TapToChoose.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(TapToChoose) {
  // Tap uses all four references without testing them, hence each is required.
  t.field("MainMenuCanvas", &TapToChoose::MainMenuCanvas).required();
  t.field("ChooseLevelPackage", &TapToChoose::ChooseLevelPackage).required();
  t.field("LevelPackage", &TapToChoose::LevelPackage).required();
  t.field("DisDark", &TapToChoose::DisDark).required();
  t.method("Tap", &TapToChoose::Tap);
}

void TapToChoose::Tap() {
  MainMenuCanvas->setActive(false);
  LevelPackage->setActive(false);
  ChooseLevelPackage->setActive(true);
  DisDark->setActive(false);
}

}  // namespace pindora
