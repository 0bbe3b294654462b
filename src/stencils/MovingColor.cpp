/*
 * Picks a landing point from the number of gradient colours, flies the blob there while shrinking
 * it, and on arrival has the roller take over the new gradient before the blob removes itself.
 */
#include "stencils/MovingColor.h"

#include "platform/registry.h"
#include "stencils/AutoPaintController.h"
#include "stencils/Roller.h"

namespace pindora {

PINDORA_COMPONENT(MovingColor) {
  t.needsTag<AutoPaintController>("PaintController");
  t.needsTag<Roller>("Roller");
  t.needsTag("Dest1");
  t.needsTag("Dest2");
  t.needsTag("Dest3");
  t.field("Dest", &MovingColor::Dest);
  t.field("APC", &MovingColor::APC);
  t.field("rlr", &MovingColor::rlr);
  t.field("Destination", &MovingColor::Destination);
  t.field("OriginDistance", &MovingColor::OriginDistance);
  t.field("OriginScale", &MovingColor::OriginScale);
  t.field("Speed", &MovingColor::Speed);
}

void MovingColor::onCreate() {
  Scene& s = scene();
  APC = s.findWithTag("PaintController")->get<AutoPaintController>();
  rlr = s.findWithTag("Roller")->get<Roller>();
  Destination = static_cast<int32_t>(APC->gradientColor.size());
  Dest = s.findWithTag(Destination == 1 ? "Dest1" : Destination == 2 ? "Dest2" : "Dest3");
  // Measured from where the copy was made: the swatch places the blob only
  // after this, so the shrink starts a little below full size.
  OriginDistance = glm::distance(object().position(), Dest->position());
  OriginScale = object().localScale();
}

void MovingColor::onUpdate() {
  Object& o = object();
  const Vec3 target = Dest->position();
  // Each step covers a share of the distance left, a tenth at Speed 5 and 0.02 seconds, so the
  // blob slows down as it nears. Hence the arrival test below uses a small distance, not equality.
  o.translate(scene().deltaTime() * Speed * (target - o.position()), Space::World);
  const float d = glm::distance(o.position(), target);
  // Full size at OriginDistance, 0.75 halfway, near half on landing. A zero distance would divide
  // by zero.
  if (OriginDistance > 0) o.setLocalScale(OriginScale * (0.5f * d / OriginDistance + 0.5f));
  if (d < 0.05f) {
    rlr->UpdateGradient();
    o.destroy();
  }
}

}  // namespace pindora
