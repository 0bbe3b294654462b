/*
 * Saves the picture into the gallery, either at once or after a rewarded video. onStart reads the
 * level and, from kVideoFromLevel on, registers this object as the video listener; ShowRewarded
 * then starts a video or goes straight to SaveNow. The video's outcome arrives through the
 * listener callbacks, which share videoRunning_ and saved_ with the press, so that one picture is
 * saved once at most.
 */
#include "gallery/VexoAddRewarded.h"

#include "canvas/AutoPaintMe.h"
#include "gallery/AsyncLoad.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "services/Tallo.h"
#include "services/VexoAddInterstitial.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(VexoAddRewarded) {
  t.field("ButtonGoToGallery", &VexoAddRewarded::ButtonGoToGallery).required();
  t.field("Loading", &VexoAddRewarded::Loading).required();
  t.field("SaveButton", &VexoAddRewarded::SaveButton).required();
  t.field("videoSigns", &VexoAddRewarded::videoSigns).required();
  t.field("Picture", &VexoAddRewarded::Picture);
  t.field("tallo", &VexoAddRewarded::tallo).required();
  t.method("ShowRewarded", &VexoAddRewarded::ShowRewarded);
}

const std::string& VexoAddRewarded::AppKey() {
  return VexoAddInterstitial::AppKey();
}

Advertising* VexoAddRewarded::advertising() const {
  return scene().services().advertising;
}

void VexoAddRewarded::onStart() {
  actualLevel = scene().store().getInt(keys::kActualLevel);
  Loading->setActive(false);
  SaveButton->setActive(true);
  videoSigns->setActive(usesVideo());
  // onEnable does nothing until this is set, so it can't register the listener before initialize
  // has been called.
  setUp_ = true;
  if (!usesVideo()) return;
  if (Advertising* ads = advertising()) {
    ads->disableLocationPermissionCheck();
    ads->initialize(AppKey(), AdKind::RewardedVideo);
    ads->setRewardedVideoListener(this);
  }
}

void VexoAddRewarded::onEnable() {
  if (!setUp_ || !usesVideo()) return;
  if (Advertising* ads = advertising()) ads->setRewardedVideoListener(this);
}

void VexoAddRewarded::onDisable() {
  // Reports stop with the forget below, so a flag left set would block each press after the screen
  // comes back.
  videoRunning_ = false;
  // The listener part of this object, not the component: they sit apart.
  if (Advertising* ads = advertising()) ads->forget(static_cast<RewardedVideoListener*>(this));
}

void VexoAddRewarded::ShowRewarded() {
  if (saved_ || videoRunning_) return;
  Advertising* ads = advertising();
  // The save isn't withheld for want of a video: level index 6, a missing service and a video not
  // yet loaded all save at once.
  if (!usesVideo() || !ads || !ads->isLoaded(AdKind::RewardedVideo)) {
    SaveNow();
    return;
  }
  if (EventAnalytics* events = scene().services().events) events->logAdImpression();
  tallo->RewardedAdEvent();
  // The save waits for the video to report that it finished.
  videoRunning_ = true;
  // Comes after the flag is set: onRewardedVideoFinished would ignore a report that arrived during
  // this call.
  ads->show(AdKind::RewardedVideo);
}

void VexoAddRewarded::SaveNow() {
  Scene& s = scene();
  TexturePtr picture = Picture;
  if (!picture) {
    if (Object* drawing = s.findWithTag("Drawing")) {
      if (auto* canvas = drawing->get<AutoPaintMe>()) picture = canvas->tex;
    }
  }
  // saved_ stays false on this way out, so a later press can try again.
  if (!picture) {
    logWarning("Picture not saved: the end screen has no picture to save");
    return;
  }
  // The level is read from the store at the time of saving; actualLevel, read once in onStart,
  // decides only whether a video is asked for.
  saveComposition(s, *picture, s.store().getInt(keys::kActualLevel));
  saved_ = true;
  SaveButton->setActive(false);
  ButtonGoToGallery->setActive(true);
}

void VexoAddRewarded::onRewardedVideoLoaded(bool) {
  // Once saved, the button stays down: the same picture is not saved twice.
  if (!usesVideo() || saved_) return;
  Loading->setActive(false);
  SaveButton->setActive(true);
}

void VexoAddRewarded::onRewardedVideoFailedToLoad() {
  logInfo("Video failed");
}

void VexoAddRewarded::onRewardedVideoFailedToShow() {
  videoRunning_ = false;
  logInfo("Video show failed");
}

void VexoAddRewarded::onRewardedVideoShown() {
  logInfo("Video shown");
}

void VexoAddRewarded::onRewardedVideoClicked() {
  logInfo("Video clicked");
}

void VexoAddRewarded::onRewardedVideoClosed(bool finished) {
  // A video closed before its end saves nothing and leaves the button up.
  // One that ran to its end may still be on its way to the finished report.
  if (!finished) videoRunning_ = false;
  logInfo("Video closed");
}

void VexoAddRewarded::onRewardedVideoFinished(double, const std::string&) {
  // Drops a report with no press behind it, and a second report for the same video.
  if (!videoRunning_) return;
  videoRunning_ = false;
  SaveNow();
}

void VexoAddRewarded::onRewardedVideoExpired() {
  logInfo("Video expired");
}

}  // namespace pindora
