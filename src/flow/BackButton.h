#pragma once
// The play screen's back button: returns to where the player came from, the
// main menu or the level chooser. The way into play records which, in the
// store, so that it holds through the reloads of "Paint again" and "Next".

#include "platform/scene.h"
#include "stencils/StoreKeys.h"

namespace pindora {

class BackButton : public Component {
 public:
  // The store key that holds the scene state play was entered from.
  static constexpr const char* kKey = keys::kPlayFrom;

  // Writes the state that back leads to; bound to the ways into play.
  void CameFrom(int scene);
  // Reloads the scene into the main menu (0) or the chooser (2).
  void OnButton();
};

}  // namespace pindora
