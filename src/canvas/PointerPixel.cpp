#include "canvas/PointerPixel.h"

#include <cmath>

#include "canvas/Strokes.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace pindora {

namespace {

// A turn read back from the stored rotation carries float error (a picture
// set to 180 reads 180.000015), so "straight" allows a thousandth of a degree.
constexpr float kStraightTolerance = 1e-3f;

}  // namespace

bool pointerHit(const Scene& scene, Vec3& hit) {
  hit = Vec3(0, 0, 0);
  Camera* cam = Camera::main(scene);
  if (!cam) return false;
  RaycastHit h;
  if (!raycast(scene, cam->screenPointToRay(scene.input().pointer), h)) return false;
  hit = h.point;
  return true;
}

IVec2 picturePixel(const Object& picture, const Sprite& sprite, Vec3 H) {
  const Vec3 P = picture.position();
  const Vec3 s = picture.localScale();
  const float Y = picture.eulerAngles().y;
  const float Wpx = static_cast<float>(sprite.rect.width);
  const float Hpx = static_cast<float>(sprite.rect.height);
  const float u = sprite.pixelsPerUnit;
  const float w = static_cast<float>(sprite.texture->width());
  const float h = static_cast<float>(sprite.texture->height());
  const float a = Wpx / u * s.x * 0.5f;
  // The picture's height takes the z scale: it lies flat in the x-z plane.
  const float b = Hpx * s.z / u * 0.5f;
  float x, y;
  const bool straight = std::fabs(Y) < kStraightTolerance ||
                        std::fabs(Y - 180) < kStraightTolerance ||
                        std::fabs(Y - 360) < kStraightTolerance;
  if (straight) {
    const float left = P.x - a, right = P.x + a, bottom = P.z - b, top = P.z + b;
    logDebug("picture corner ", left, ", ", bottom);
    x = (H.x - left) / (right - left) * w;
    y = (H.z - bottom) / (top - bottom) * h;
  } else {
    // Turned: texture x runs against world z, texture y along world x.
    const float nearZ = P.z + a, farZ = P.z - a, low = P.x - b, high = P.x + b;
    x = (H.z - nearZ) / (farZ - nearZ) * w;
    y = (H.x - low) / (high - low) * h;
  }
  return {strokes::truncToInt(x), strokes::truncToInt(y)};
}

bool pointerPixel(const Object& picture, const SpritePtr& sprite, IVec2& out) {
  Vec3 H;
  const bool hit = pointerHit(picture.scene(), H);
  if (!sprite || !sprite->texture) {
    out = {};
    return false;
  }
  out = picturePixel(picture, *sprite, H);
  return hit;
}

}  // namespace pindora
