/*
 * Answers ray queries against colliders and moves rigid bodies by explicit time steps. A raycast
 * asks each enabled collider for a distance along the ray, where a negative value means a miss,
 * and keeps the nearest. Box and mesh colliders share one slab test in local space, while spheres
 * are solved in world space. Forces and torques add up on a body between steps, and the next step
 * turns them into velocity and motion, then clears them.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render.h"

namespace pindora {

namespace {

// Slab test of a ray against an axis-aligned box in local space.
float rayBox(const Ray& r, Vec3 lo, Vec3 hi) {
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, so it misses unless it starts
    // between them; this also avoids dividing by zero.
    if (std::fabs(r.direction[i]) < 1e-12f) {
      if (r.origin[i] < lo[i] || r.origin[i] > hi[i]) return -1;
      continue;
    }
    float t1 = (lo[i] - r.origin[i]) / r.direction[i];
    float t2 = (hi[i] - r.origin[i]) / r.direction[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  if (tmax < 0) return -1;
  // From inside the box the entry lies behind the origin, so the exit distance is returned.
  return tmin >= 0 ? tmin : tmax;
}

// A world ray in the object's local space; distances stay comparable
// because the local direction is not renormalised.
Ray toLocal(const Object& o, const Ray& r) {
  Mat4 inv = o.worldToLocal();
  Ray l;
  l.origin = Vec3(inv * Vec4(r.origin, 1));
  l.direction = Vec3(inv * Vec4(r.direction, 0));
  return l;
}

float boxHit(const Object& o, Vec3 center, Vec3 size, const Ray& ray) {
  Vec3 half = glm::abs(size) * 0.5f;
  // Flat colliders still catch rays: give a zero side a hair of thickness.
  for (int i = 0; i < 3; ++i) half[i] = std::max(half[i], 1e-4f);
  return rayBox(toLocal(o, ray), center - half, center + half);
}

}  // namespace

float BoxCollider::intersect(const Ray& ray) const {
  return boxHit(object(), center, size, ray);
}

float SphereCollider::intersect(const Ray& ray) const {
  Vec3 c = object().transformPoint(center);
  Vec3 s = glm::abs(object().lossyScale());
  float r = radius * std::max({s.x, s.y, s.z});
  Vec3 oc = ray.origin - c;
  float b = glm::dot(oc, ray.direction);
  // The quadratic's leading coefficient is taken as 1, so ray.direction must have unit length.
  // From 5 units away, aimed at the centre of a radius 1 sphere: b = -5, cc = 24, disc = 1, t = 4.
  float cc = glm::dot(oc, oc) - r * r;
  float disc = b * b - cc;
  if (disc < 0) return -1;
  float sq = std::sqrt(disc);
  float t = -b - sq;
  if (t < 0) t = -b + sq;
  return t;
}

float MeshCollider::intersect(const Ray& ray) const {
  MeshRenderer* mr = renderer_.get();
  // A copy of this collider keeps its source's until it looks for its own.
  if (!mr || &mr->object() != &object()) {
    mr = object().get<MeshRenderer>();
    renderer_ = mr;
  }
  if (!mr || !mr->mesh) return -1;
  // Tests the mesh's bounding box, not its triangles.
  return boxHit(object(), mr->mesh->bounds.center, mr->mesh->bounds.size, ray);
}

bool raycast(const Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance) {
  bool found = false;
  float best = maxDistance;
  for (Collider* c : scene.findComponents<Collider>()) {
    if (!c->enabled()) continue;
    float t = c->intersect(ray);
    // The strict comparison keeps the first of equally near colliders and excludes a hit at
    // exactly maxDistance.
    if (t >= 0 && t < best) {
      best = t;
      hit.object = &c->object();
      hit.collider = c;
      hit.distance = t;
      hit.point = ray.origin + ray.direction * t;
      found = true;
    }
  }
  return found;
}

void Rigidbody::addForce(Vec3 force) {
  force_ += force;
}
void Rigidbody::addTorque(Vec3 torque) {
  torque_ += torque;
}

void stepRigidBodies(Scene& scene, float dt) {
  for (Rigidbody* rb : scene.findComponents<Rigidbody>()) {
    if (!rb->isActiveAndEnabled()) continue;
    if (rb->isKinematic) {
      rb->force_ = rb->torque_ = Vec3(0);
      continue;
    }
    float m = rb->mass > 0 ? rb->mass : 1;
    Vec3 acc = rb->force_ / m;
    if (rb->useGravity) acc += Vec3(0, -9.81f, 0);
    rb->velocity += acc * dt;
    // Clamped at zero so that a large drag or step stops the body instead of reversing it.
    rb->velocity *= std::max(0.0f, 1 - rb->drag * dt);
    // Torque over a unit inertia, in degrees.
    rb->angularVelocity += rb->torque_ / m * dt * kRad2Deg;
    rb->angularVelocity *= std::max(0.0f, 1 - rb->angularDrag * dt);
    Object& o = rb->object();
    // Uses the velocity just updated: from rest under gravity alone, without drag, a 0.1 s step
    // moves the body down 0.0981.
    o.setPosition(o.position() + rb->velocity * dt);
    float speed = glm::length(rb->angularVelocity);
    if (speed > 1e-6f) {
      o.setRotation(angleAxis(speed * dt, rb->angularVelocity / speed) * o.rotation());
    }
    rb->force_ = rb->torque_ = Vec3(0);
  }
}

}  // namespace pindora
