#pragma once
// Relays level and advertisement events to analytics. The reports are not
// wired to a service yet; the calls are here so the game can make them.

#include <string>

#include "platform/scene.h"

namespace pindora {

class Tallo : public Component {
 public:
  // Called when a level begins.
  void BeginEvent();
  // Called when the picture is finished.
  void CompleteEvent();
  // Called when an interstitial is shown.
  void InterAdEvent();
  // Called just before a rewarded video is shown.
  void RewardedAdEvent();
  void BannerAdEvent();

 private:
  std::string Event;
};

}  // namespace pindora
