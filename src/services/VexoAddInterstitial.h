#pragma once
// Offers an interstitial advertisement at a scene switch. Lives on the object
// tagged "Inter", which survives scene loads; the copy that each reload
// brings removes itself, so one instance serves the whole run.

#include "platform/scene.h"
#include "platform/services.h"

namespace pindora {

class Tallo;

class VexoAddInterstitial : public Component, public InterstitialListener {
 public:
  // The advertising application key, a setting of the build; never logged.
  static const std::string& AppKey();
  // Looked up again at every show.
  Ref<Tallo> tallo;

  ~VexoAddInterstitial() override;

  // Called before the first frame: the set-up.
  void onStart() override;

  // Called by the scene-switching buttons before they release the load.
  void ShowInterstitial();
  // The same with the chance already drawn, so the boundary can be tried.
  void ShowInterstitialWith(float draw);

 private:
  void setUp();
  // The service this listener is registered with.
  Advertising* registeredWith_ = nullptr;
};

}  // namespace pindora
