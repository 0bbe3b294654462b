#include "flow/NextLevelButton.h"

#include "flow/SceneSwitch.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(NextLevelButton) {
  t.field("GeneralMaxLevel", &NextLevelButton::GeneralMaxLevel);
  t.method("OnButton", &NextLevelButton::OnButton);
}

void NextLevelButton::OnButton() {
  Store& store = scene().store();
  // Read at the press, not at creation: a level opened from the chooser
  // starts without a reload, after this button was created.
  actualLevel = store.getInt(keys::kActualLevel);
  // A stored level beyond the last one counts as the last: stepping on from it
  // would start a level that does not exist.
  if (actualLevel >= GeneralMaxLevel) {
    store.setInt(keys::kScene, 2);
  } else {
    ++actualLevel;
    store.setInt(keys::kActualLevel, actualLevel);
    store.setInt(keys::kScene, 1);
  }
  offerInterstitial(scene());
  reloadScene(scene());
}

}  // namespace pindora
