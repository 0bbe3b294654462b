#include "canvas/CanvasComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_AutoPaintMe();
void pindoraRegister_AutoPen();
void pindoraRegister_BrushTip();

void registerCanvasComponents() {
  static const bool done = [] {
    pindoraRegister_AutoPaintMe();
    pindoraRegister_AutoPen();
    pindoraRegister_BrushTip();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
