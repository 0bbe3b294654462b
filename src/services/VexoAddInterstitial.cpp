#include "services/VexoAddInterstitial.h"

#include "platform/registry.h"
#include "services/Tallo.h"

#ifndef PINDORA_AD_APP_KEY
#define PINDORA_AD_APP_KEY "000000000000000000000000000000000000000000000000"
#endif

namespace pindora {

PINDORA_COMPONENT(VexoAddInterstitial) {
  t.field("tallo", &VexoAddInterstitial::tallo);
  t.method("ShowInterstitial", &VexoAddInterstitial::ShowInterstitial);
}

const std::string& VexoAddInterstitial::AppKey() {
  static const std::string key = PINDORA_AD_APP_KEY;
  return key;
}

VexoAddInterstitial::~VexoAddInterstitial() {
  // The service must never call a listener that is gone.
  if (registeredWith_) registeredWith_->forget(this);
}

void VexoAddInterstitial::onStart() {
  setUp();
}

void VexoAddInterstitial::setUp() {
  // A reload brings a second "Inter"; the newcomer goes at the end of this
  // frame and the one that survived the load stays in charge.
  if (scene().findAllWithTag("Inter").size() > 1) object().destroy();
  object().dontDestroyOnLoad();
  Advertising* ads = scene().services().advertising;
  if (!ads) return;
  ads->disableLocationPermissionCheck();
  ads->initialize(AppKey(), AdKind::Interstitial);
  ads->setInterstitialListener(this);
  registeredWith_ = ads;
}

void VexoAddInterstitial::ShowInterstitial() {
  ShowInterstitialWith(scene().random());
}

void VexoAddInterstitial::ShowInterstitialWith(float draw) {
  if (!(draw < 0.7f)) return;
  Advertising* ads = scene().services().advertising;
  if (!ads || !ads->isLoaded(AdKind::Interstitial)) return;
  if (EventAnalytics* events = scene().services().events) events->logAdImpression();
  Object* relay = scene().findWithTag("Tallo");
  tallo = relay ? relay->get<Tallo>() : nullptr;
  if (tallo) tallo->InterAdEvent();
  ads->show(AdKind::Interstitial);
  setUp();
}

}  // namespace pindora
