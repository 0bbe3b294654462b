#pragma once
// The two calls every scene-switching button makes: offer an interstitial
// advertisement, then release the preloaded copy of the scene.

namespace pindora {

class Scene;

// Offers the interstitial of the object tagged "Inter". The advertising
// component is reached by its registered name, so this stays the one place to
// change when that component's header is there; a scene without one shows
// nothing.
void offerInterstitial(Scene& scene);
// Releases the held load of the SceneLoader on the object tagged "WhichScene".
void reloadScene(Scene& scene);

}  // namespace pindora
