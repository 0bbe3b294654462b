#pragma once
// Opens the level chooser from the main menu.

#include "platform/scene.h"

namespace pindora {

class TapToChoose : public Component {
 public:
  Ref<Object> MainMenuCanvas;
  Ref<Object> ChooseLevelPackage;
  // The level panel that the chooser replaces.
  Ref<Object> LevelPackage;
  // The chooser's fading overlay, cut short here.
  Ref<Object> DisDark;

  void Tap();
};

}  // namespace pindora
