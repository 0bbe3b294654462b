#include "flow/DisDark.h"

#include <algorithm>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(DisDark) {
  t.needsComponent<UiImage>();
}

void DisDark::onStart() {
  m = object().get<UiImage>();
  m->colour.a = 1;
  // Clicks pass through to what lies under the fade.
  m->raycastTarget = false;
  Opacity = kFade;
}

void DisDark::onUpdate() {
  Opacity -= scene().deltaTime();
  if (Opacity <= 0) object().setActive(false);
  m->colour.a = std::clamp(Opacity / kFade, 0.0f, 1.0f);
}

}  // namespace pindora
