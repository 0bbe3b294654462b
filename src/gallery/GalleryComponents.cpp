/*
 * Gathers the registration functions of the gallery's components behind one call. A new gallery
 * component needs both its declaration and its call here to be registered along with the others.
 */
#include "gallery/GalleryComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_AsyncLoad();
void pindoraRegister_Chooser();
void pindoraRegister_Gallery();
void pindoraRegister_GalleryArrows();
void pindoraRegister_InGalleryButton();
void pindoraRegister_MenuChanger();
void pindoraRegister_Remover();
void pindoraRegister_Slicing();
void pindoraRegister_TempDissapear();
void pindoraRegister_VexoAddRewarded();

void registerGalleryComponents() {
  // A static local is initialised once, so repeated calls of this function register nothing twice.
  static const bool done = [] {
    pindoraRegister_AsyncLoad();
    pindoraRegister_Chooser();
    pindoraRegister_Gallery();
    pindoraRegister_GalleryArrows();
    pindoraRegister_InGalleryButton();
    pindoraRegister_MenuChanger();
    pindoraRegister_Remover();
    pindoraRegister_Slicing();
    pindoraRegister_TempDissapear();
    pindoraRegister_VexoAddRewarded();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
