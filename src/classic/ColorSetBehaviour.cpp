/*
 * Picks the open or the waiting pose each frame from the controller's state and glides position
 * and angles towards it together.
 */
#include "classic/ColorSetBehaviour.h"

#include "classic/Glide.h"
#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ColorSetBehaviour) {
  t.field("SecondPoint", &ColorSetBehaviour::SecondPoint).required();
  t.needsTag("PaintController");
  t.field("MovingSpeed", &ColorSetBehaviour::MovingSpeed);
}

void ColorSetBehaviour::onStart() {
  StartPoint = object().position();
  StartAngles = object().eulerAngles();
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
}

void ColorSetBehaviour::onUpdate() {
  const bool out = PC && PC->Interface() == PaintController::ColourChoice && SecondPoint;
  // One step serves both glides; at speed 8 and a frame of 0.02 seconds it is 0.16.
  const float step = MovingSpeed * scene().deltaTime();
  const bool home = glide::position(object(), out ? SecondPoint->position() : StartPoint, step);
  glide::angles(object(), out ? SecondPoint->eulerAngles() : StartAngles, step);
  // Only the position decides the switch-off; the result of the turn is not looked at.
  if (!out && home) object().setActive(false);
}

}  // namespace pindora
