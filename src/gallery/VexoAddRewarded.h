#pragma once
// The end screen's save into the gallery. Below level index 7 one press
// saves; from 7 on the press first shows a rewarded video when one is
// loaded, and only a video that reports finished saves.

#include <string>

#include "platform/scene.h"
#include "platform/services.h"
#include "platform/texture.h"

namespace pindora {

class Tallo;

class VexoAddRewarded : public Component, public RewardedVideoListener {
 public:
  // The first level index whose save asks for a video.
  static constexpr int kVideoFromLevel = 7;

  Ref<Object> ButtonGoToGallery;
  Ref<Object> Loading;
  Ref<Object> SaveButton;
  Ref<Object> videoSigns;
  // The picture to save. Left empty in a scene whose end screen serves every
  // level: then the picture that the canvas on "Drawing" paints.
  TexturePtr Picture;

 private:
  int actualLevel = 0;

 public:
  Ref<Tallo> tallo;
  // The advertising application key, a setting of the build shared with the
  // interstitial: never logged.
  static const std::string& AppKey();

  // Called once before the first frame: sets up the buttons and, from level
  // index 7 on, the advertising service.
  void onStart() override;
  // Called each time the end screen comes back after set-up.
  void onEnable() override;
  // Called when the end screen goes: the service must not call it any more.
  void onDisable() override;

  void ShowRewarded();

  void onRewardedVideoLoaded(bool precache) override;
  void onRewardedVideoFailedToLoad() override;
  void onRewardedVideoFailedToShow() override;
  void onRewardedVideoShown() override;
  void onRewardedVideoClicked() override;
  void onRewardedVideoClosed(bool finished) override;
  void onRewardedVideoFinished(double amount, const std::string& name) override;
  void onRewardedVideoExpired() override;

 private:
  bool usesVideo() const { return actualLevel >= kVideoFromLevel; }
  Advertising* advertising() const;
  void SaveNow();

  bool setUp_ = false;
  // A video shown by a press and not yet finished or closed.
  bool videoRunning_ = false;
  bool saved_ = false;
};

}  // namespace pindora
