#pragma once
// Vectors and rotations in the scene's left-handed axes: x right, y up,
// z forward. Euler angles are degrees applied z first, then x, then y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pindora {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct IVec2 {
  int x = 0;
  int y = 0;
  bool operator==(const IVec2&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Rotation about one axis by an angle in degrees: +90 about x turns forward
// (+z) to down (-y); +90 about y turns forward to right (+x).
Quat angleAxis(float degrees, Vec3 axis);
// q = qy * qx * qz.
Quat fromEuler(Vec3 degrees);
// Each angle in [0, 360).
Vec3 toEuler(Quat q);
Vec3 rotate(Quat q, Vec3 v);
// A rotation whose +z points along forward and +y as near to up as it can.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Normalised linear and spherical blends; t is clamped to [0, 1].
Quat lerp(Quat a, Quat b, float t);
Quat slerp(Quat a, Quat b, float t);
// Smallest angle in degrees that turns a into b.
float angleBetween(Quat a, Quat b);
// Signed angle in degrees from a to b, in (-180, 180].
float deltaAngle(float a, float b);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
float clamp01(float v);
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);

}  // namespace pindora
