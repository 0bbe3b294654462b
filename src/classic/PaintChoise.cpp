/*
 * Glides a tool between its resting pose and SecondPoint, choosing the goal afresh each frame from
 * the controller's panel state. A release passes mainBrush to the controller, which decides
 * whether that opens the panel or picks the brush.
 */
#include "classic/PaintChoise.h"

#include "classic/Glide.h"
#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(PaintChoise) {
  t.field("SecondPoint", &PaintChoise::SecondPoint).required();
  t.needsTag("PaintController");
  t.field("mainBrush", &PaintChoise::mainBrush);
  t.field("MovingSpeed", &PaintChoise::MovingSpeed);
}

void PaintChoise::onStart() {
  StartPoint = object().position();
  StartAngles = object().eulerAngles();
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
}

void PaintChoise::onUpdate() {
  // Without a controller or a SecondPoint the tool heads for its resting pose.
  const bool out = PC && PC->Interface() == PaintController::ToolChoice && SecondPoint;
  const float step = MovingSpeed * scene().deltaTime();
  glide::position(object(), out ? SecondPoint->position() : StartPoint, step);
  glide::angles(object(), out ? SecondPoint->eulerAngles() : StartAngles, step);
}

void PaintChoise::onPointerRelease() {
  if (PC) PC->OnMarkerDown(mainBrush);
}

}  // namespace pindora
