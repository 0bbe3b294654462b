#include "flow/SceneLoader.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(SceneLoader) {
  t.method("OpenScene", &SceneLoader::OpenScene);
}

void SceneLoader::onStart() {
  startRoutine(LoadLevel());
}

void SceneLoader::OpenScene() {
  if (level) level->allowActivation = true;
}

Routine SceneLoader::LoadLevel() {
  level = scene().loadSceneAsync();
  level->allowActivation = false;
  // A held load stops at exactly 0.9; after that there is nothing to watch.
  while (level->progress() != 0.9f) co_await WaitSeconds{0.01f};
}

}  // namespace pindora
