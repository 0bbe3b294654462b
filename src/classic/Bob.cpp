/*
 * Moves the object between its starting position and Offset away from it, on a cosine of a wrapped
 * phase.
 */
#include "classic/Bob.h"

#include <cmath>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Bob) {
  t.field("Offset", &Bob::Offset);
  t.field("Rate", &Bob::Rate);
}

void Bob::onStart() {
  home_ = object().localPosition();
}

void Bob::onUpdate() {
  phase_ = std::fmod(phase_ + scene().deltaTime() * Rate, 1.0f);
  // Runs 0, 1, 0 as the phase goes 0, 0.5, 1, so the swing starts at home and wraps without a
  // jump.
  const float k = 0.5f - 0.5f * std::cos(phase_ * 2 * kPi);
  object().setLocalPosition(home_ + Offset * k);
}

}  // namespace pindora
