#pragma once
// The pointer-to-pixel mapping of the canvases: the main camera's ray through
// the pointer, and the picture pixel under the point it hits. Both canvases
// read the picture's pose and sprite anew at every event, so a picture may
// move or turn between events.

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

// The nearest collider point under the pointer, or the world origin (and
// false) when the ray hits nothing or there is no camera.
bool pointerHit(const Scene& scene, Vec3& hit);

// The pixel of the picture object, showing sprite, at world point H. A picture
// lying straight (turned 0 or 180 about the vertical) maps x along world x;
// any other turn maps texture x against world z and y along world x. The
// result is truncated toward zero and not clamped to the texture.
IVec2 picturePixel(const Object& picture, const Sprite& sprite, Vec3 H);

// Both in one: false when the ray hits nothing (out then holds the pixel of
// the world origin) or the sprite has no texture (out is (0, 0)).
bool pointerPixel(const Object& picture, const SpritePtr& sprite, IVec2& out);

}  // namespace pindora
