#include "flow/BackButton.h"

#include "flow/SceneSwitch.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(BackButton) {
  t.method("CameFrom", &BackButton::CameFrom);
  t.method("OnButton", &BackButton::OnButton);
}

void BackButton::CameFrom(int scene) {
  this->scene().store().setInt(kKey, scene);
}

void BackButton::OnButton() {
  Store& store = scene().store();
  // Anything but the chooser, a stored value out of range too, is the menu.
  store.setInt(keys::kScene, store.getInt(kKey) == 2 ? 2 : 0);
  offerInterstitial(scene());
  reloadScene(scene());
}

}  // namespace pindora
