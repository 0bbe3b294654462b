/*
 * Builds the level label and sends level and advertisement events to the analytics services,
 * skipping a service that is absent. BeginEvent stores the label that CompleteEvent reports, so it
 * has to run first. The three advertisement events share one helper and differ only in type and
 * placement.
 */
#include "services/Tallo.h"

#include "platform/registry.h"
#include "platform/services.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

#ifndef PINDORA_AD_NETWORK
#define PINDORA_AD_NETWORK "house"
#endif

namespace pindora {

PINDORA_COMPONENT(Tallo) {
  t.method("BeginEvent", &Tallo::BeginEvent);
  t.method("CompleteEvent", &Tallo::CompleteEvent);
  t.method("InterAdEvent", &Tallo::InterAdEvent);
  t.method("RewardedAdEvent", &Tallo::RewardedAdEvent);
  t.method("BannerAdEvent", &Tallo::BannerAdEvent);
}

const std::string& Tallo::networkName() {
  // Built on the first call and kept for the run, so the returned reference stays valid.
  static const std::string name = PINDORA_AD_NETWORK;
  return name;
}

void Tallo::BeginEvent() {
  // Set before the service check, so label() is filled even without progression analytics.
  Event = "Level " + std::to_string(scene().store().getInt(keys::kActualLevel));
  ProgressionAnalytics* progression = scene().services().progression;
  if (!progression) return;
  // Initialised at every level start, and only here.
  progression->initialize();
  progression->progressionEvent(ProgressionStatus::Start, Event);
}

void Tallo::CompleteEvent() {
  if (auto* progression = scene().services().progression) {
    // Uses the label kept since BeginEvent, so a level number stored in between does not change
    // it.
    progression->progressionEvent(ProgressionStatus::Complete, Event);
  }
  if (auto* events = scene().services().events) events->logEvent("Ad");
}

static void adEvent(Scene& scene, AdType type, const char* placement) {
  if (auto* progression = scene.services().progression) {
    progression->adEvent(AdAction::Show, type, Tallo::networkName(), placement);
  }
}

void Tallo::InterAdEvent() {
  adEvent(scene(), AdType::Interstitial, kInterPlacement);
}

void Tallo::RewardedAdEvent() {
  adEvent(scene(), AdType::RewardedVideo, kRewardedPlacement);
}

void Tallo::BannerAdEvent() {
  adEvent(scene(), AdType::Banner, kBannerPlacement);
}

}  // namespace pindora
