/*
 * Counts one timer down through hold and fade, and derives the image's alpha from what is left.
 */
#include "classic/FadeOut.h"

#include <algorithm>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(FadeOut) {
  t.field("Hold", &FadeOut::Hold);
  t.field("Seconds", &FadeOut::Seconds);
}

void FadeOut::onEnable() {
  left_ = Hold + Seconds;
  if (auto* image = object().get<UiImage>()) image->colour.a = 1;
}

void FadeOut::onUpdate() {
  left_ -= scene().deltaTime();
  if (auto* image = object().get<UiImage>()) {
    // During the hold the ratio is above 1 and clamps to opaque; zero Seconds skips the division.
    image->colour.a = Seconds > 0 ? std::clamp(left_ / Seconds, 0.0f, 1.0f) : 0.0f;
  }
  if (left_ <= 0) object().setActive(false);
}

}  // namespace pindora
