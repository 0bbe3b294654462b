/*
 * Registers the canvas components by calling each one's registration function.
 */
#include "canvas/CanvasComponents.h"

namespace pindora {

// Defined by PINDORA_COMPONENT beside each component.
void pindoraRegister_AutoPaintMe();
void pindoraRegister_AutoPen();
void pindoraRegister_BrushTip();
void pindoraRegister_StrokeUndo();
void pindoraRegister_UndoButton();

void registerCanvasComponents() {
  // The static's initialiser runs on the first call alone, so calling this again registers nothing
  // twice.
  static const bool done = [] {
    pindoraRegister_AutoPaintMe();
    pindoraRegister_AutoPen();
    pindoraRegister_BrushTip();
    pindoraRegister_StrokeUndo();
    pindoraRegister_UndoButton();
    return true;
  }();
  (void)done;
}

}  // namespace pindora
