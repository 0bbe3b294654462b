#pragma once
// The gliding of the classic tools and colour sets: each frame an object
// covers the fraction step (speed times frame time) of its remaining way, and
// lands exactly on the target once less than step is left. Angles travel
// the plain numeric difference of the Euler triples, without wrap-around,
// so the scene keeps the triples of one motion close to each other.

#include "platform/scene.h"

namespace pindora::glide {

// Returns true when the object stands exactly on target after the step.
bool position(Object& o, Vec3 target, float step);
void angles(Object& o, Vec3 target, float step);

}  // namespace pindora::glide
