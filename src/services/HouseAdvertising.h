#pragma once
// The desktop's advertising service: "house" advertisements drawn by the game
// itself. An advertisement is a full-window card of ours asking the player
// to look away from the screen for a moment; an interstitial's close button
// appears after 3 s, a rewarded video counts down 5 s and then reports
// finished, and closing it early reports it closed unfinished. The card is
// the HouseAdCard on the object tagged "Inter", which survives scene loads,
// so an advertisement offered at a switch stays up over the new scene.
//
// Nothing is ever loaded when the provider is switched off (--no-ads) or the
// player's "Ads" setting is 0. Listeners are called from the card's frame
// update, on the main thread, never from inside a call into the service.

#include <deque>
#include <functional>

#include "platform/services.h"
#include "stencils/StoreKeys.h"

namespace pindora {

class HouseAdCard;

class HouseAdvertising : public Advertising {
 public:
  static constexpr const char* kSettingKey = keys::kAds;
  static constexpr float kCloseAfter = 3;
  static constexpr float kRewardedLength = 5;

  explicit HouseAdvertising(bool enabled = true) : enabled_(enabled) {}

  void disableLocationPermissionCheck() override {}
  // The key is not needed for house advertisements and is never kept.
  void initialize(const std::string& appKey, AdKind kind) override;
  void setInterstitialListener(InterstitialListener* l) override { interstitial_ = l; }
  void setRewardedVideoListener(RewardedVideoListener* l) override { rewarded_ = l; }
  bool isLoaded(AdKind kind) override;
  void show(AdKind kind) override;
  const InterstitialListener* interstitialListener() const override { return interstitial_; }
  const RewardedVideoListener* rewardedVideoListener() const override { return rewarded_; }

  // For the card.
  void attach(HouseAdCard* card) { card_ = card; }
  void detach(HouseAdCard* card) {
    if (card_ == card) card_ = nullptr;
  }
  HouseAdCard* card() const { return card_; }
  // Delivers the listener calls that are due.
  void deliver();
  void finished(AdKind kind, bool watched);

  bool enabled() const { return enabled_; }
  bool showing() const { return showing_; }

 private:
  bool playerAllows() const;
  void later(std::function<void()> call) { due_.push_back(std::move(call)); }

  bool enabled_;
  bool showing_ = false;
  bool interstitialReady_ = false;
  bool rewardedReady_ = false;
  HouseAdCard* card_ = nullptr;
  InterstitialListener* interstitial_ = nullptr;
  RewardedVideoListener* rewarded_ = nullptr;
  std::deque<std::function<void()>> due_;
};

}  // namespace pindora
