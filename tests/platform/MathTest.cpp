/*
 * Checks the rotation helpers by their effect, within small tolerances. Euler triples go through a
 * quaternion and back, unit vectors are turned and compared with where they must land, and two
 * orientations a quarter turn apart are blended. Angles are in degrees, and the tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "platform/math.h"

namespace pindora {
namespace {

struct EulerCase {
  Vec3 in;
  Vec3 out;
};

TEST(Euler, RoundTripAndNormalisation) {
  const EulerCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{90, 0, 0}, {90, 0, 0}},   {{30, 45, 60}, {30, 45, 60}},
      {{-30, 0, 0}, {330, 0, 0}},       {{0, -90, 0}, {0, 270, 0}}, {{0, 450, 0}, {0, 90, 0}},
      {{10, 180, -20}, {10, 180, 340}}, {{0, 0, 720}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec3 back = toEuler(fromEuler(c.in));
    for (int i = 0; i < 3; ++i) {
      float d = std::fabs(deltaAngle(back[i], c.out[i]));
      EXPECT_LT(d, 1e-3f) << "in " << c.in.x << "," << c.in.y << "," << c.in.z << " axis " << i;
      // The result must also lie in [0, 360): an input of -30 has to come back near 330.
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
}

TEST(Euler, AxesFollowTheLeftHandedConvention) {
  // Looking down: +90 about x takes forward to -y.
  Vec3 down = rotate(fromEuler({90, 0, 0}), {0, 0, 1});
  EXPECT_NEAR(glm::distance(down, Vec3(0, -1, 0)), 0, 1e-6);
  Vec3 right = rotate(fromEuler({0, 90, 0}), {0, 0, 1});
  EXPECT_NEAR(glm::distance(right, Vec3(1, 0, 0)), 0, 1e-6);
  // z is applied first, then x, then y.
  Quat q = fromEuler({90, 90, 0});
  // The order shows because x first takes forward to (0, -1, 0), which the turn about y leaves
  // alone; y first would end at (1, 0, 0).
  Vec3 expected = rotate(angleAxis(90, {0, 1, 0}), rotate(angleAxis(90, {1, 0, 0}), {0, 0, 1}));
  EXPECT_NEAR(glm::distance(rotate(q, {0, 0, 1}), expected), 0, 1e-6);
}

TEST(Rotations, LookBlendsAndAngles) {
  Quat look = lookRotation({1, 0, 0});
  EXPECT_NEAR(glm::distance(rotate(look, {0, 0, 1}), Vec3(1, 0, 0)), 0, 1e-6);
  Quat a = fromEuler({0, 0, 0}), b = fromEuler({0, 90, 0});
  EXPECT_NEAR(angleBetween(a, b), 90, 1e-3);
  EXPECT_NEAR(angleBetween(a, slerp(a, b, 0.5f)), 45, 1e-3);
  EXPECT_NEAR(angleBetween(a, lerp(a, b, 0.5f)), 45, 1e-3);
  EXPECT_NEAR(glm::length(lerp(a, b, 0.3f)), 1, 1e-6);
  EXPECT_NEAR(angleBetween(a, slerp(a, b, 2.0f)), 90, 1e-3);  // t is clamped
}

}  // namespace
}  // namespace pindora
