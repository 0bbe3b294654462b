/*
 * Reads and writes an object's place, through the screen pivot if it has a UiElement and through
 * its position otherwise.
 */
#include "rewards/UiPlacement.h"

#include "platform/ui.h"

namespace pindora {

Vec3 placeOf(const Object& o) {
  if (auto* e = o.get<UiElement>()) {
    const Vec2 p = e->screenPivot();
    return {p.x, p.y, o.position().z};
  }
  return o.position();
}

void setPlace(Object& o, Vec3 place) {
  if (auto* e = o.get<UiElement>()) {
    e->setScreenPivot({place.x, place.y});
    // The position is read after the pivot is set, so that this step changes only z.
    Vec3 p = o.position();
    p.z = place.z;
    o.setPosition(p);
    return;
  }
  o.setPosition(place);
}

void setParentKeepingPlace(Object& o, Object* parent) {
  const Vec3 place = placeOf(o);
  o.setParent(parent, true);
  setPlace(o, place);
}

}  // namespace pindora
