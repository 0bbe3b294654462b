// Rigid bodies: forces and torques integrated over the fixed steps.

#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/scene.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(RigidBodies, ForceAndTorqueIntegrateOverFixedSteps) {
  test::SceneFixture f;
  Rigidbody* rb = nullptr;
  f.scene->setBuilder([&](Scene& s) {
    rb = s.createObject("Body")->add<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1, 0.02f);
  // One step of a 2 N push on 1 kg, then coasting: v = 0.04 m/s.
  rb->addForce({2, 0, 0});
  f.frames(1, 0.02f);
  EXPECT_NEAR(rb->velocity.x, 0.04f, 1e-6f);
  f.frames(50, 0.02f);  // one more second of coasting
  EXPECT_NEAR(rb->object().position().x, 0.04f * 0.02f + 0.04f, 1e-4f);
  // Frames shorter than the step accumulate into whole steps.
  Vec3 before = rb->object().position();
  f.frames(10, 0.01f);
  EXPECT_NEAR(rb->object().position().x - before.x, 0.04f * 0.1f, 1e-4f);
  // A torque about y turns the body about y only.
  rb->addTorque({0, 1, 0});
  f.frames(10, 0.02f);
  Vec3 e = rb->object().eulerAngles();
  EXPECT_GT(e.y, 0.0f);
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
}

}  // namespace
}  // namespace pindora
