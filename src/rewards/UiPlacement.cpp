#include "rewards/UiPlacement.h"

#include "platform/ui.h"

namespace pindora {

Vec3 placeOf(const Object& o) {
  if (auto* e = o.get<UiElement>()) {
    const ScreenRect r = e->screenRect();
    return {r.x + r.width * e->pivot.x, r.y + r.height * e->pivot.y, o.position().z};
  }
  return o.position();
}

void setPlace(Object& o, Vec3 place) {
  if (auto* e = o.get<UiElement>()) {
    const Vec3 now = placeOf(o);
    const UiCanvas* c = e->canvas();
    const float scale = c ? c->scaleFactor(o.scene().input()) : 1.0f;
    // The pivot moves by the offset times the canvas scale.
    e->position += Vec2(place.x - now.x, place.y - now.y) / scale;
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
