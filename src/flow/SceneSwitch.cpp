/*
 * Reaches other components through tagged objects; without the "Inter" object the offer is
 * silently skipped.
 */
#include "flow/SceneSwitch.h"

#include "flow/SceneLoader.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

void offerInterstitial(Scene& scene) {
  Object* inter = scene.findWithTag("Inter");
  if (!inter) return;
  callBinding(*inter, "VexoAddInterstitial", "ShowInterstitial", nullptr, nullptr);
}

void reloadScene(Scene& scene) {
  Object* flow = scene.findWithTag("WhichScene");
  SceneLoader* loader = flow ? flow->get<SceneLoader>() : nullptr;
  // A missing tagged object and one without a loader end alike: logged, with the current scene
  // left running.
  if (!loader) {
    logError(
        "the scene has no SceneLoader on an object tagged \"WhichScene\"; it is not loaded again");
    return;
  }
  loader->OpenScene();
}

}  // namespace pindora
