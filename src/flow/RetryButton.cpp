#include "flow/RetryButton.h"

#include "flow/SceneSwitch.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(RetryButton) {
  t.method("OnButton", &RetryButton::OnButton);
}

void RetryButton::OnButton() {
  offerInterstitial(scene());
  // "actualLevel" is left alone, so the reload starts the same level.
  scene().store().setInt(keys::kScene, 1);
  reloadScene(scene());
}

}  // namespace pindora
