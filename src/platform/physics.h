#pragma once
// Colliders, ray casts and rigid bodies.

#include "platform/scene.h"

namespace pindora {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
};

class Collider : public Component {
 public:
  // Distance along the ray to the nearest hit, or a negative value.
  virtual float intersect(const Ray& ray) const = 0;
};

// A box of size around center, in the object's local axes.
class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  float intersect(const Ray& ray) const override;
};

class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float intersect(const Ray& ray) const override;
};

class MeshRenderer;

// A mesh collider, approximated by the bounds of the mesh of the object's
// MeshRenderer.
class MeshCollider : public Collider {
 public:
  float intersect(const Ray& ray) const override;

 private:
  // The object's mesh renderer, kept while it lives: every raycast asks
  // every collider, and looking it up among the components costs more than
  // the test itself.
  mutable Ref<MeshRenderer> renderer_;
};

struct RaycastHit {
  Object* object = nullptr;
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};
  float distance = 0;
};

// Nearest hit of an enabled collider on an active object.
bool raycast(const Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = 1e9f);

class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};  // degrees per second about world axes

  void addForce(Vec3 force);
  void addTorque(Vec3 torque);

 private:
  friend void stepRigidBodies(Scene&, float);
  Vec3 force_{0, 0, 0};
  Vec3 torque_{0, 0, 0};
};

// Integrates every active rigid body by one fixed step.
void stepRigidBodies(Scene& scene, float dt);

}  // namespace pindora
