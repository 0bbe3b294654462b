/*
 * Each frame glides the object towards SecondPoint or back to its starting position, as the
 * controller's interface state decides.
 */
#include "classic/ColorSet.h"

#include "classic/Glide.h"
#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ColorSet) {
  t.field("SecondPoint", &ColorSet::SecondPoint).required();
  t.needsTag("PaintController");
  t.field("MovingSpeed", &ColorSet::MovingSpeed);
}

void ColorSet::onStart() {
  StartPoint = object().position();
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
}

void ColorSet::onUpdate() {
  // A missing controller or SecondPoint counts as closed, so the set heads home.
  const bool out = PC && PC->Interface() == PaintController::ColourChoice && SecondPoint;
  const bool home = glide::position(object(), out ? SecondPoint->position() : StartPoint,
                                    MovingSpeed * scene().deltaTime());
  // The glide reports on whichever target it was given, so out is tested too, or the set would
  // switch off on reaching its open place.
  if (!out && home) object().setActive(false);
}

void ColorSet::SetColor(Colour newColor) {
  if (PC) PC->SetColor(newColor);
}

}  // namespace pindora
