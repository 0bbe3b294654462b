/*
 * Each frame closes a share of the gap, three times the frame time, so the camera slows as it
 * nears; within 0.02 units the marker destroys itself.
 */
#include "flow/ComeToMe.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ComeToMe) {
  t.field("Cam", &ComeToMe::Cam).required();
}

void ComeToMe::onUpdate() {
  const float k = 3 * scene().deltaTime();
  const Vec3 own = object().position();
  Cam->setPosition(Cam->position() + (own - Cam->position()) * k);
  const Vec3 angles = Cam->eulerAngles();
  Cam->setEulerAngles(angles + (object().eulerAngles() - angles) * k);
  if (glm::distance(own, Cam->position()) < 0.02f) object().destroy();
}

}  // namespace pindora
