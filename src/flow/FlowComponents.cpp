/*
 * Registers the flow components with the platform by calling one registration function for each.
 * The functions are declared by hand at the top and called in the same alphabetical order below,
 * so a new component needs a line in both lists. Calling them by name also makes a linker keep
 * their object files when the code is built as a static library.
 */
#include "flow/FlowComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_AvaliableLevel();
void pindoraRegister_BackButton();
void pindoraRegister_Bleach();
void pindoraRegister_ButtonInMenu();
void pindoraRegister_ChangeWindows();
void pindoraRegister_ComeToMe();
void pindoraRegister_DisDark();
void pindoraRegister_LevelManager();
void pindoraRegister_LevelSlicing();
void pindoraRegister_NewWhiteSheet();
void pindoraRegister_NextLevelButton();
void pindoraRegister_OpenLevel();
void pindoraRegister_PictureResume();
void pindoraRegister_PrefsDeleter();
void pindoraRegister_QuitGame();
void pindoraRegister_RetryButton();
void pindoraRegister_SceneLoader();
void pindoraRegister_TapToChoose();
void pindoraRegister_TapToStart();
void pindoraRegister_UniversalLevel();
void pindoraRegister_WhatToDoWithMaterial();
void pindoraRegister_WhichScene();

void registerFlowComponents() {
  // A static local is initialised on the first call only, and C++ makes other threads wait for it,
  // so repeated calls register nothing twice.
  static const bool done = [] {
    pindoraRegister_AvaliableLevel();
    pindoraRegister_BackButton();
    pindoraRegister_Bleach();
    pindoraRegister_ButtonInMenu();
    pindoraRegister_ChangeWindows();
    pindoraRegister_ComeToMe();
    pindoraRegister_DisDark();
    pindoraRegister_LevelManager();
    pindoraRegister_LevelSlicing();
    pindoraRegister_NewWhiteSheet();
    pindoraRegister_NextLevelButton();
    pindoraRegister_OpenLevel();
    pindoraRegister_PictureResume();
    pindoraRegister_PrefsDeleter();
    pindoraRegister_QuitGame();
    pindoraRegister_RetryButton();
    pindoraRegister_SceneLoader();
    pindoraRegister_TapToChoose();
    pindoraRegister_TapToStart();
    pindoraRegister_UniversalLevel();
    pindoraRegister_WhatToDoWithMaterial();
    pindoraRegister_WhichScene();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
