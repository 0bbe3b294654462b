#include "services/SocialHook.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace pindora {

PINDORA_COMPONENT(SocialHook) {}

void SocialHook::onCreate() {
  SocialSdk* sdk = scene().services().social;
  if (!sdk) return;
  if (sdk->isInitialized()) {
    sdk->activateApp();
    return;
  }
  // The callbacks outlive this component: the SDK keeps them across scene
  // reloads, so they hold the scene, which stays, and not this object.
  Scene* s = &scene();
  sdk->initialize(
      [sdk] {
        if (sdk->isInitialized()) {
          sdk->activateApp();
        } else {
          logWarning("the social platform SDK failed to initialise");
        }
      },
      [s](bool shown) { s->setTimeScale(shown ? 1.0f : 0.0f); });
}

}  // namespace pindora
