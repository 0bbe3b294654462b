/*
 * Registers the component types of this folder by calling, one by one, the function that each
 * PINDORA_COMPONENT defines. A new component needs both a declaration and a call here. Because the
 * functions are named outright, the linker also has to bring in each component's object file from
 * a static library.
 */
#include "services/ServicesComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_FadingLabel();
void pindoraRegister_FpsOption();
void pindoraRegister_HouseAdCard();
void pindoraRegister_LanguagePack();
void pindoraRegister_MovingObjects();
void pindoraRegister_MultiLanguage();
void pindoraRegister_MusicAndSoundControl();
void pindoraRegister_Notes();
void pindoraRegister_SettingSwitch();
void pindoraRegister_SettingsPanel();
void pindoraRegister_ShelfBody();
void pindoraRegister_ShowMeFPS();
void pindoraRegister_SocialHook();
void pindoraRegister_SwatchMark();
void pindoraRegister_Tallo();
void pindoraRegister_VexoAddInterstitial();

void registerServicesComponents() {
  // The initializer of a local static runs once, even with several threads calling, so repeated
  // calls register nothing twice.
  static const bool done = [] {
    pindoraRegister_FadingLabel();
    pindoraRegister_FpsOption();
    pindoraRegister_HouseAdCard();
    pindoraRegister_LanguagePack();
    pindoraRegister_MovingObjects();
    pindoraRegister_MultiLanguage();
    pindoraRegister_MusicAndSoundControl();
    pindoraRegister_Notes();
    pindoraRegister_SettingSwitch();
    pindoraRegister_SettingsPanel();
    pindoraRegister_ShelfBody();
    pindoraRegister_ShowMeFPS();
    pindoraRegister_SocialHook();
    pindoraRegister_SwatchMark();
    pindoraRegister_Tallo();
    pindoraRegister_VexoAddInterstitial();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
