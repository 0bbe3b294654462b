#include "flow/SceneSwitch.h"

#include "flow/SceneLoader.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

void offerInterstitial(Scene& scene) {
  Object* inter = scene.findWithTag("Inter");
  if (!inter) return;
  callBinding(*inter, "VexoAddInterstitial", "ShowInterstitial", nullptr, nullptr);
}

void reloadScene(Scene& scene) {
  scene.findWithTag("WhichScene")->get<SceneLoader>()->OpenScene();
}

}  // namespace pindora
