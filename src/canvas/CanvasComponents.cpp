#include "canvas/CanvasComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_AutoPaintMe();
void pindoraRegister_AutoPen();

void registerCanvasComponents() {
  static const bool done = [] {
    pindoraRegister_AutoPaintMe();
    pindoraRegister_AutoPen();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
