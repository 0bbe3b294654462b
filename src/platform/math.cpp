#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace pindora {

Quat angleAxis(float degrees, Vec3 axis) {
  // The quaternion algebra is the same in either handedness; only how a turn
  // looks differs. A +90 turn about x takes +z (forward) to -y (down).
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat fromEuler(Vec3 degrees) {
  return angleAxis(degrees.y, Vec3(0, 1, 0)) * angleAxis(degrees.x, Vec3(1, 0, 0)) *
         angleAxis(degrees.z, Vec3(0, 0, 1));
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  // Values a hair below zero wrap to 360 after float rounding.
  if (a >= 359.9999f && a < 360.0f && std::fabs(a - 360.0f) < 1e-4f) a = 0.0f;
  return a;
}

Vec3 toEuler(Quat q) {
  q = glm::normalize(q);
  // Rotation matrix columns are the rotated axes.
  Vec3 fwd = rotate(q, Vec3(0, 0, 1));
  Vec3 up = rotate(q, Vec3(0, 1, 0));
  Vec3 right = rotate(q, Vec3(1, 0, 0));
  // With R = Ry Rx Rz (left-handed turns): fwd.y = -sin(x).
  float sx = std::clamp(-fwd.y, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(fwd.x, fwd.z);
    z = std::atan2(right.y, up.y);
  } else {
    // Gimbal lock: fold the whole turn into y.
    z = 0.0f;
    y = std::atan2(-right.z, right.x);
  }
  return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Vec3 rotate(Quat q, Vec3 v) {
  return q * v;
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat lerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             a.z + (b.z - a.z) * t));
}

Quat slerp(Quat a, Quat b, float t) {
  return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

float angleBetween(Quat a, Quat b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

}  // namespace pindora
