#include "flow/TapToChoose.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(TapToChoose) {
  t.field("MainMenuCanvas", &TapToChoose::MainMenuCanvas);
  t.field("ChooseLevelPackage", &TapToChoose::ChooseLevelPackage);
  t.field("LevelPackage", &TapToChoose::LevelPackage);
  t.field("DisDark", &TapToChoose::DisDark);
  t.method("Tap", &TapToChoose::Tap);
}

void TapToChoose::Tap() {
  MainMenuCanvas->setActive(false);
  LevelPackage->setActive(false);
  ChooseLevelPackage->setActive(true);
  DisDark->setActive(false);
}

}  // namespace pindora
