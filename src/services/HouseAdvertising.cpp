#include "services/HouseAdvertising.h"

#include "platform/store.h"
#include "services/HouseAdCard.h"

namespace pindora {

bool HouseAdvertising::playerAllows() const {
  return enabled_ && card_ && card_->scene().store().getInt(kSettingKey, 1) != 0;
}

void HouseAdvertising::initialize(const std::string&, AdKind kind) {
  if (!playerAllows()) return;
  // A house advertisement is ready at once; the listener hears of it from
  // the next frame.
  bool& ready = kind == AdKind::Interstitial ? interstitialReady_ : rewardedReady_;
  if (ready) return;
  ready = true;
  later([this, kind] {
    if (kind == AdKind::Interstitial) {
      if (interstitial_) interstitial_->onInterstitialLoaded(false);
    } else if (rewarded_) {
      rewarded_->onRewardedVideoLoaded(false);
    }
  });
}

bool HouseAdvertising::isLoaded(AdKind) {
  // Every kind is the same card, made when shown.
  return playerAllows() && !showing_;
}

void HouseAdvertising::show(AdKind kind) {
  if (!isLoaded(kind)) {
    later([this, kind] {
      if (kind == AdKind::Interstitial) {
        if (interstitial_) interstitial_->onInterstitialFailedToShow();
      } else if (rewarded_) {
        rewarded_->onRewardedVideoFailedToShow();
      }
    });
    return;
  }
  showing_ = true;
  card_->present(kind);
  later([this, kind] {
    if (kind == AdKind::Interstitial) {
      if (interstitial_) interstitial_->onInterstitialShown();
    } else if (rewarded_) {
      rewarded_->onRewardedVideoShown();
    }
  });
}

void HouseAdvertising::finished(AdKind kind, bool watched) {
  showing_ = false;
  later([this, kind, watched] {
    if (kind == AdKind::Interstitial) {
      if (interstitial_) interstitial_->onInterstitialClosed();
      return;
    }
    if (!rewarded_) return;
    if (watched) rewarded_->onRewardedVideoFinished(1, "break");
    // A listener may unregister itself in the call above.
    if (rewarded_) rewarded_->onRewardedVideoClosed(watched);
  });
}

void HouseAdvertising::deliver() {
  // Calls made while delivering wait for the next frame.
  std::deque<std::function<void()>> now;
  now.swap(due_);
  for (auto& call : now) call();
}

}  // namespace pindora
