/*
 * Picks the camera to draw with and turns a camera's settings and its object's pose into matrices,
 * pick rays and screen positions. The projection, rays and screen conversions share viewSize,
 * aspect and the widened field of view or half height, so drawing and picking agree on any window.
 * The world size of a sprite is worked out here too.
 */
#include "platform/render.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace pindora {

// A tagged camera counts even when it draws into a texture, while the fallback passes such cameras
// over.
Camera* Camera::main(const Scene& scene) {
  for (Object* o : scene.findAllWithTag("MainCamera")) {
    if (auto* c = o->get<Camera>(); c && c->enabled()) return c;
  }
  for (Camera* c : scene.findComponents<Camera>()) {
    if (c->enabled() && !c->targetTexture) return c;
  }
  return nullptr;
}

Camera* Scene::mainCamera() const {
  return Camera::main(*this);
}

static Vec2 viewSize(const Camera& c) {
  if (c.targetTexture) return Vec2(c.targetTexture->width(), c.targetTexture->height());
  const Input& in = c.scene().input();
  return Vec2(std::max(1, in.screenWidth), std::max(1, in.screenHeight));
}

float Camera::aspect() const {
  Vec2 s = viewSize(*this);
  return s.x / s.y;
}

namespace {

// How much taller the view must be than set to show minAspect's width.
float widening(float minAspect, float aspect) {
  return minAspect > 0 && aspect > 0 && aspect < minAspect ? minAspect / aspect : 1.0f;
}

}  // namespace

float Camera::fieldOfViewFor(float a) const {
  // Visible height grows with the tangent of the half angle, so the tangent is scaled, not the
  // angle. With minAspect 1.6 on aspect 0.8 the factor is 2, and 60 degrees becomes about 98.
  const float t = std::tan(fieldOfView * kDeg2Rad * 0.5f) * widening(minAspect, a);
  return 2 * std::atan(t) / kDeg2Rad;
}

float Camera::orthographicSizeFor(float a) const {
  return orthographicSize * widening(minAspect, a);
}

Mat4 Camera::view() const {
  const Object& o = object();
  // The object's scale is left out, so a scaled camera object does not distort the view.
  Mat4 world = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::inverse(world);
}

Mat4 Camera::projection() const {
  if (orthographic) {
    float h = orthographicSizeFor(aspect()), w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspectiveLH_NO(fieldOfViewFor(aspect()) * kDeg2Rad, aspect(), nearClip, farClip);
}

Ray Camera::screenPointToRay(Vec2 screen) const {
  Vec2 size = viewSize(*this);
  Vec2 ndc(2 * screen.x / size.x - 1, 2 * screen.y / size.y - 1);
  const Object& o = object();
  Ray r;
  if (orthographic) {
    float h = orthographicSizeFor(aspect()), w = h * aspect();
    r.origin = o.position() + o.right() * (ndc.x * w) + o.up() * (ndc.y * h);
    r.direction = glm::normalize(o.forward());
  } else {
    float t = std::tan(fieldOfViewFor(aspect()) * kDeg2Rad * 0.5f);
    Vec3 local(ndc.x * t * aspect(), ndc.y * t, 1);
    r.origin = o.position();
    r.direction = glm::normalize(rotate(o.rotation(), local));
  }
  return r;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec2 size = viewSize(*this);
  Vec3 p = Vec3(view() * Vec4(world, 1));
  Vec2 ndc;
  if (orthographic) {
    const float h = orthographicSizeFor(aspect());
    ndc = Vec2(p.x / (h * aspect()), p.y / h);
  } else {
    float t = std::tan(fieldOfViewFor(aspect()) * kDeg2Rad * 0.5f);
    // A point level with the camera would divide by zero. The returned z stays unclamped and is
    // negative behind the camera.
    float z = std::fabs(p.z) < 1e-9f ? 1e-9f : p.z;
    ndc = Vec2(p.x / (z * t * aspect()), p.y / (z * t));
  }
  return Vec3((ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, p.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  Ray r = screenPointToRay(Vec2(screen.x, screen.y));
  // screen.z is the distance along the view axis, as worldToScreenPoint gives it.
  float along = glm::dot(r.direction, glm::normalize(object().forward()));
  // The direction has unit length, so a slanted ray must run further to reach the same depth: for
  // depth 10 with along at 0.8 it goes 12.5.
  return r.origin + r.direction * (along > 1e-9f ? screen.z / along : screen.z);
}

float Camera::pixelSize(float distance) const {
  Vec2 size = viewSize(*this);
  if (orthographic) return 2 * orthographicSizeFor(aspect()) / size.y;
  return 2 * distance * std::tan(fieldOfViewFor(aspect()) * kDeg2Rad * 0.5f) / size.y;
}

Vec2 SpriteRenderer::worldSize() const {
  if (!sprite || sprite->pixelsPerUnit <= 0) return Vec2(0);
  return Vec2(sprite->rect.width, sprite->rect.height) / sprite->pixelsPerUnit;
}

}  // namespace pindora
