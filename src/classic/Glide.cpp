/*
 * Moves and turns an object by a fraction of its remaining way per call.
 */
#include "classic/Glide.h"

namespace pindora::glide {

bool position(Object& o, Vec3 target, float step) {
  const Vec3 p = o.position();
  // Easing alone would only draw nearer; this snap makes the target exact.
  if (glm::distance(p, target) < step) {
    o.setPosition(target);
  } else {
    o.translate(step * (target - p), Space::World);
  }
  return o.position() == target;
}

void angles(Object& o, Vec3 target, float step) {
  const Vec3 e = o.eulerAngles();
  o.setEulerAngles(glm::distance(e, target) < step ? target : e + step * (target - e));
}

}  // namespace pindora::glide
