#include "services/ShelfBody.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ShelfBody) {
  t.field("Floor", &ShelfBody::Floor);
  t.field("PixelsPerUnit", &ShelfBody::PixelsPerUnit);
  t.field("Bounce", &ShelfBody::Bounce);
  t.field("Friction", &ShelfBody::Friction);
}

void ShelfBody::onStart() {
  body_ = get<Rigidbody>();
  element_ = get<UiElement>();
  if (element_) placed_ = element_->position;
  onUpdate();
}

void ShelfBody::onFixedUpdate() {
  Rigidbody* rb = body_.get();
  if (!rb || resting_) return;
  Object& o = object();
  Vec3 p = o.localPosition();
  Vec3& v = rb->velocity;
  // Decoration moves in the plane of the screen only.
  p.z = 0;
  v.z = 0;
  bool onShelf = p.y <= Floor;
  if (onShelf) {
    p.y = Floor;
    if (v.y < 0) v.y = -v.y * Bounce;
    // Too slow to leave the shelf again: it lies on it.
    if (v.y < 0.25f) v.y = 0;
    float keep = std::max(0.0f, 1 - Friction * Scene::kFixedStep);
    v.x *= keep;
    rb->angularVelocity *= keep;
  }
  o.setLocalPosition(p);
  if (onShelf && v.y == 0 && std::abs(v.x) < 0.005f) {
    // At rest for good: nothing moves any more, so a still menu stays still.
    v = Vec3(0);
    rb->angularVelocity = Vec3(0);
    rb->isKinematic = true;
    resting_ = true;
  }
}

void ShelfBody::onUpdate() {
  if (!element_) return;
  Vec3 p = object().localPosition();
  Vec2 at = placed_ + Vec2(p.x, p.y) * PixelsPerUnit;
  if (at != element_->position) element_->position = at;
}

}  // namespace pindora
