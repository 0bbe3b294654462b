/*
 * Keeps the palette and moves the panel from Closed through ToolChoice to ColourChoice and back.
 * Picking a line brush or the roller activates its colour set, and SetColor or ReturnToStart then
 * closes the panel. The eraser needs no colour, so it closes the panel at once.
 */
#include "classic/PaintController.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(PaintController) {
  t.single();
  t.field("actualBrush", &PaintController::actualBrush);
  t.field("PencilSet", &PaintController::PencilSet).required();
  t.field("PastelSet", &PaintController::PastelSet).required();
  t.field("MarkerSet", &PaintController::MarkerSet).required();
  t.field("RollerSet", &PaintController::RollerSet).required();
  t.method("ReturnToStart", &PaintController::ReturnToStart);
}

void PaintController::onStart() {
  Interface_ = Closed;
  actualBrush = Brush::Pencil;
  actualColor_ = Colour::black();
  gradientColor = {};
}

void PaintController::OnMarkerDown(Brush brush) {
  // This press only opens the panel: whichever tool it was, the brush and gradient stay as they
  // were.
  if (Interface_ == Closed) {
    Interface_ = ToolChoice;
    return;
  }
  // While a colour set is open the tools do nothing.
  if (Interface_ != ToolChoice) return;
  Ref<Object>* set = nullptr;
  switch (brush) {
    case Brush::Pencil:
      set = &PencilSet;
      break;
    case Brush::Pastel:
      set = &PastelSet;
      break;
    case Brush::Marker:
      set = &MarkerSet;
      break;
    case Brush::Roller:
      set = &RollerSet;
      // Each pick of the roller starts from an empty gradient.
      gradientColor = {};
      break;
    case Brush::Eraser:
      actualBrush = Brush::Eraser;
      Interface_ = Closed;
      return;
    default:
      // A tool with a brush of no known value picks nothing.
      return;
  }
  Interface_ = ColourChoice;
  actualBrush = brush;
  if (*set) (*set)->setActive(true);
}

void PaintController::SetColor(Colour newColor) {
  actualColor_ = newColor;
  Interface_ = Closed;
}

// Leaves the panel open, so that several colours can follow each other.
void PaintController::AddColorInGradient(Colour newColor) {
  gradientColor.push_back(newColor);
}

void PaintController::ReturnToStart() {
  Interface_ = Closed;
}

}  // namespace pindora
