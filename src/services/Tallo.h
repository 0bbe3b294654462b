#pragma once
// Relays level starts and completions and every shown advertisement to the
// two analytics services, with the game's own labels and placement names.

#include <string>

#include "platform/scene.h"

namespace pindora {

class Tallo : public Component {
 public:
  // The placements the game reports, and the ad network's name in them.
  static constexpr const char* kInterPlacement = "Реклама между сценами";
  static constexpr const char* kRewardedPlacement = "За размещение в галерее";
  static constexpr const char* kBannerPlacement = "Баннер";
  static const std::string& networkName();

  // Called when a level begins: by the routing into play and by a level card.
  void BeginEvent();
  // Called when the picture is finished.
  void CompleteEvent();
  // Called just before an interstitial is shown.
  void InterAdEvent();
  // Called just before a rewarded video is shown.
  void RewardedAdEvent();
  void BannerAdEvent();

  const std::string& label() const { return Event; }

 private:
  // Empty until BeginEvent runs in this scene.
  std::string Event;
};

}  // namespace pindora
