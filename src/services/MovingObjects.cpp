#include "services/MovingObjects.h"

#include "platform/physics.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(MovingObjects) {}

void MovingObjects::onStart() {
  Rigidbody* body = get<Rigidbody>();
  if (!body) return;
  Scene& s = scene();
  // Drawn in this order: the three force components, then the torque's.
  auto spread = [&s](float max) { return max * (2 * s.random() - 1); };
  float fx = spread(MovingForce), fy = spread(MovingForce), fz = spread(MovingForce);
  body->addForce(Vec3(fx, fy, fz));
  float tx = spread(RotForce), ty = spread(RotForce), tz = spread(RotForce);
  body->addTorque(Vec3(tx, ty, tz));
}

}  // namespace pindora
