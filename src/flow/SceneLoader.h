#pragma once
// Preloads the next copy of the scene as soon as this one is up and holds it
// until a button asks for the switch.

#include <memory>

#include "platform/scene.h"

namespace pindora {

class SceneLoader : public Component {
 public:
  // Called once before the first frame: starts the preload.
  void onStart() override;

  // Lets the held load finish; the new copy replaces this scene at the end of
  // the frame. Before the preload has started it does nothing.
  void OpenScene();

  // The pending load; null until the preload has started.
  const SceneLoad* pendingLoad() const { return level.get(); }

 private:
  Routine LoadLevel();

  std::shared_ptr<SceneLoad> level;
};

}  // namespace pindora
