/*
 * Gathers the registration functions of the components named below behind a single entry point.
 * The macro PINDORA_COMPONENT defines each function in its component's own source file, so this
 * code needs no component header, just matching names. A new component needs both a declaration
 * and a call here; a name without a definition fails at link time.
 */
#include "stencils/StencilsComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_ActivatingVictoryMusic();
void pindoraRegister_AutoColorAdder();
void pindoraRegister_AutoColorWatch();
void pindoraRegister_AutoPaintController();
void pindoraRegister_AutoSetColor();
void pindoraRegister_ComplimentLabel();
void pindoraRegister_Confetti();
void pindoraRegister_Final();
void pindoraRegister_FinalMoving();
void pindoraRegister_GameMusicActivating();
void pindoraRegister_LeftoverRing();
void pindoraRegister_LevelLabel();
void pindoraRegister_LockColor();
void pindoraRegister_MovingColor();
void pindoraRegister_PicturePulsation();
void pindoraRegister_Roller();
void pindoraRegister_StencilManager();
void pindoraRegister_ToolChanger();
void pindoraRegister_VictoryMusic();

void registerStencilsComponents() {
  // The initialiser of a local static runs once, on the first call, so calling this again
  // registers nothing twice. C++ also makes a second thread wait until the first has finished.
  static const bool done = [] {
    pindoraRegister_ActivatingVictoryMusic();
    pindoraRegister_AutoColorAdder();
    pindoraRegister_AutoColorWatch();
    pindoraRegister_AutoPaintController();
    pindoraRegister_AutoSetColor();
    pindoraRegister_ComplimentLabel();
    pindoraRegister_Confetti();
    pindoraRegister_Final();
    pindoraRegister_FinalMoving();
    pindoraRegister_GameMusicActivating();
    pindoraRegister_LeftoverRing();
    pindoraRegister_LevelLabel();
    pindoraRegister_LockColor();
    pindoraRegister_MovingColor();
    pindoraRegister_PicturePulsation();
    pindoraRegister_Roller();
    pindoraRegister_StencilManager();
    pindoraRegister_ToolChanger();
    pindoraRegister_VictoryMusic();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
