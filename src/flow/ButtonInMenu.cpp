/*
 * Stores scene state 2, the level chooser, before the reload, so that the reloaded scene can find
 * it there.
 */
#include "flow/ButtonInMenu.h"

#include "flow/SceneSwitch.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(ButtonInMenu) {
  t.method("OnActivateButton", &ButtonInMenu::OnActivateButton);
}

void ButtonInMenu::OnActivateButton() {
  scene().store().setInt(keys::kScene, 2);
  offerInterstitial(scene());
  reloadScene(scene());
}

}  // namespace pindora
