#include "flow/ButtonInMenu.h"

#include "flow/SceneSwitch.h"
#include "platform/registry.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(ButtonInMenu) {
  t.method("OnActivateButton", &ButtonInMenu::OnActivateButton);
}

void ButtonInMenu::OnActivateButton() {
  scene().store().setInt("Scene", 2);
  offerInterstitial(scene());
  reloadScene(scene());
}

}  // namespace pindora
