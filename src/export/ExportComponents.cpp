/*
 * Runs the export components' registration functions by name; the static local's initialiser makes
 * later calls do nothing, even if several threads make the first call together.
 */
#include "export/ExportComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_PictureSaver();
void pindoraRegister_ReplayButton();
void pindoraRegister_ShareButton();
void pindoraRegister_Toast();

void registerExportComponents() {
  static const bool done = [] {
    pindoraRegister_PictureSaver();
    pindoraRegister_ReplayButton();
    pindoraRegister_ShareButton();
    pindoraRegister_Toast();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
