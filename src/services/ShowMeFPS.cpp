#include "services/ShowMeFPS.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ShowMeFPS) {
  t.needsComponent<UiText>();
}

void ShowMeFPS::onStart() {
  fps = get<UiText>();
}

void ShowMeFPS::onUpdate() {
  float dt = scene().deltaTime();
  // A paused game has no frame time; the last rate stays up.
  if (!fps || !(dt > 0)) return;
  fps->text = "FPS: " + std::to_string(static_cast<long long>(1.0f / dt));
}

}  // namespace pindora
