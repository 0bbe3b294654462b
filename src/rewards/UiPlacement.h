#pragma once
// Where an object sits for the money displays: an interface element by the
// screen point of its pivot (pixels, origin lower left), anything else by
// its world position.

#include "platform/scene.h"

namespace pindora {

// x and y in screen pixels for an interface element; z is the transform's.
Vec3 placeOf(const Object& o);
void setPlace(Object& o, Vec3 place);
// Reparents, keeping the place on screen (or in the world).
void setParentKeepingPlace(Object& o, Object* parent);

}  // namespace pindora
