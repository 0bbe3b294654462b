/*
 * Gathers the registration functions of the classic components behind one call, which can be made
 * repeatedly but does its work once. A component listed here needs both a declaration and a call:
 * the declaration alone registers nothing.
 */
#include "classic/ClassicComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_Aquarel();
void pindoraRegister_Bob();
void pindoraRegister_ClassicMode();
void pindoraRegister_ClassicSave();
void pindoraRegister_ColorAdder();
void pindoraRegister_ColorChanger();
void pindoraRegister_ColorChoise();
void pindoraRegister_ColorSet();
void pindoraRegister_ColorSetBehaviour();
void pindoraRegister_ColorWatch();
void pindoraRegister_FadeOut();
void pindoraRegister_FitView();
void pindoraRegister_LittleTutorial();
void pindoraRegister_PaintChoise();
void pindoraRegister_PaintController();
void pindoraRegister_PaintMe();
void pindoraRegister_Pen();
void pindoraRegister_SheetPicker();
void pindoraRegister_Stencil();

void registerClassicComponents() {
  // The initialiser of a function's static runs at the first call only, and C++ makes other
  // threads wait for it, so no component is registered twice from here.
  static const bool done = [] {
    pindoraRegister_Aquarel();
    pindoraRegister_Bob();
    pindoraRegister_ClassicMode();
    pindoraRegister_ClassicSave();
    pindoraRegister_ColorAdder();
    pindoraRegister_ColorChanger();
    pindoraRegister_ColorChoise();
    pindoraRegister_ColorSet();
    pindoraRegister_ColorSetBehaviour();
    pindoraRegister_ColorWatch();
    pindoraRegister_FadeOut();
    pindoraRegister_FitView();
    pindoraRegister_LittleTutorial();
    pindoraRegister_PaintChoise();
    pindoraRegister_PaintController();
    pindoraRegister_PaintMe();
    pindoraRegister_Pen();
    pindoraRegister_SheetPicker();
    pindoraRegister_Stencil();
    // The value carries no result; it only gives the static something to be initialised with.
    return true;
  }();
  (void)done;
}

}  // namespace pindora
