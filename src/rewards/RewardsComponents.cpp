/*
 * Registers the components declared below by calling their registration functions from one place.
 * A component added to this list needs both a declaration and a call.
 */
#include "rewards/RewardsComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_BiggerSmaller();
void pindoraRegister_Clicking();
void pindoraRegister_CrazyDiamond();
void pindoraRegister_DiamondMoving();
void pindoraRegister_DisProfit();
void pindoraRegister_GameResult();
void pindoraRegister_MoneyCounter();
void pindoraRegister_UIClicking();
void pindoraRegister_UnlockingColor();

void registerRewardsComponents() {
  // A static is initialised once, so later calls of registerRewardsComponents register nothing
  // twice.
  static const bool done = [] {
    pindoraRegister_BiggerSmaller();
    pindoraRegister_Clicking();
    pindoraRegister_CrazyDiamond();
    pindoraRegister_DiamondMoving();
    pindoraRegister_DisProfit();
    pindoraRegister_GameResult();
    pindoraRegister_MoneyCounter();
    pindoraRegister_UIClicking();
    pindoraRegister_UnlockingColor();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
