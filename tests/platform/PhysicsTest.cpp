// Rigid bodies: forces and torques integrated over the fixed steps. Rays
// against mesh colliders.

#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/render.h"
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

// A mesh collider takes the bounds of its own object's mesh renderer as they
// are at each ray: after its mesh changes, once the renderer is gone, and in a
// copy, whose renderer is its own.
TEST(MeshColliders, ARayMeetsTheBoundsOfTheObjectsOwnMeshAsTheyAreNow) {
  test::SceneFixture f;
  Object* box = nullptr;
  f.scene->setBuilder([&](Scene& s) {
    box = s.createObject("Box");
    auto mesh = std::make_shared<Mesh>();
    mesh->bounds.size = Vec3(2, 2, 2);
    box->add<MeshRenderer>()->mesh = mesh;
    box->add<MeshCollider>();
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  // Straight down onto the box from 10 above.
  auto hitAt = [&](Vec3 from) {
    RaycastHit hit;
    return raycast(*f.scene, Ray{from, Vec3(0, -1, 0)}, hit) ? hit.distance : -1.0f;
  };
  EXPECT_NEAR(hitAt({0, 10, 0}), 9, 1e-4);
  auto taller = std::make_shared<Mesh>();
  taller->bounds.size = Vec3(2, 6, 2);
  box->get<MeshRenderer>()->mesh = taller;
  EXPECT_NEAR(hitAt({0, 10, 0}), 7, 1e-4);

  Object* copy = f.scene->instantiate(*box);
  copy->setPosition({10, 0, 0});
  auto small = std::make_shared<Mesh>();
  small->bounds.size = Vec3(2, 2, 2);
  copy->get<MeshRenderer>()->mesh = small;
  EXPECT_NEAR(hitAt({10, 10, 0}), 9, 1e-4);
  EXPECT_NEAR(hitAt({0, 10, 0}), 7, 1e-4);

  box->get<MeshRenderer>()->destroy();
  f.frames(1);
  EXPECT_FLOAT_EQ(hitAt({0, 10, 0}), -1);
  EXPECT_NEAR(hitAt({10, 10, 0}), 9, 1e-4);
}

}  // namespace
}  // namespace pindora
