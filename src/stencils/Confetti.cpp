/*
 * Makes the pieces as child images on the first showing and keeps them. Each later showing only
 * scatters the same pieces above the screen again, and each frame lowers them and sways them about
 * their own x.
 */
#include "stencils/Confetti.h"

#include <cmath>
#include <string>

#include "platform/registry.h"
#include "platform/ui.h"

namespace pindora {

PINDORA_COMPONENT(Confetti) {
  t.field("Count", &Confetti::Count);
  t.field("PieceSize", &Confetti::PieceSize);
  t.field("FallSpeed", &Confetti::FallSpeed);
  t.field("Sway", &Confetti::Sway);
  t.field("Duration", &Confetti::Duration);
  t.field("Colours", &Confetti::Colours);
}

namespace {
// Half the interface's reference size: pieces live in the parent's centre frame.
constexpr float kHalfWidth = 640;
constexpr float kHalfHeight = 360;
}  // namespace

void Confetti::onEnable() {
  Scene& s = scene();
  elapsed_ = 0;
  // An empty Colours list makes no pieces, which also keeps the modulo below from dividing by
  // zero.
  if (pieces_.empty() && !Colours.empty()) {
    for (int i = 0; i < Count; ++i) {
      Object* o = s.createObject("Piece" + std::to_string(i), &object());
      auto* img = o->add<UiImage>();
      img->size = PieceSize;
      img->colour = Colours[i % Colours.size()];
      pieces_.push_back({o});
    }
  }
  for (Piece& p : pieces_) {
    p.x = s.randomRange(-kHalfWidth, kHalfWidth);
    // Start heights span 360 to 1080, so the pieces enter one after another.
    p.y = s.randomRange(kHalfHeight, 3 * kHalfHeight);
    p.speed = FallSpeed * s.randomRange(0.7f, 1.3f);
    p.phase = s.randomRange(0.0f, 2 * kPi);
    if (auto* img = p.object ? p.object->get<UiImage>() : nullptr) img->position = {p.x, p.y};
  }
}

void Confetti::onUpdate() {
  const float dt = scene().deltaTime();
  elapsed_ += dt;
  for (Piece& p : pieces_) {
    Object* o = p.object.get();
    if (!o) continue;
    p.y -= p.speed * dt;
    // At the default height of 22, a piece at -383 goes back to 359. Once Duration has passed,
    // pieces just fall on out of view.
    if (p.y < -kHalfHeight - PieceSize.y && elapsed_ < Duration)
      p.y += 2 * kHalfHeight + PieceSize.y;
    // One sine drives both sway and width: a piece 14 wide is 4.9 at mid-sway and 14 at either
    // end.
    const float wobble = std::sin(static_cast<float>(elapsed_) * 3 + p.phase);
    if (auto* img = o->get<UiImage>()) {
      img->position = {p.x + Sway * wobble, p.y};
      // Turning pieces flash narrow and wide.
      img->size = {PieceSize.x * (0.35f + 0.65f * std::abs(wobble)), PieceSize.y};
    }
  }
}

}  // namespace pindora
