#include "services/HouseAdCard.h"

#include <cmath>

#include "platform/registry.h"
#include "services/HouseAdvertising.h"

namespace pindora {

PINDORA_COMPONENT(HouseAdCard) {
  t.field("Card", &HouseAdCard::Card);
  t.field("CloseButton", &HouseAdCard::CloseButton);
  t.required("Countdown", &HouseAdCard::Countdown);
  t.method("Close", &HouseAdCard::Close);
  t.method("Escape", &HouseAdCard::Escape);
}

HouseAdCard::~HouseAdCard() {
  if (attached_) attached_->detach(this);
}

HouseAdvertising* HouseAdCard::service() const {
  return dynamic_cast<HouseAdvertising*>(scene().services().advertising);
}

void HouseAdCard::onCreate() {
  if (Card) Card->setActive(false);
  // The copy that a reload brings leaves the surviving card in charge.
  if (HouseAdvertising* ads = service(); ads && !ads->card()) {
    ads->attach(this);
    attached_ = ads;
  }
}

void HouseAdCard::present(AdKind kind) {
  kind_ = kind;
  up_ = true;
  left_ = kind == AdKind::Interstitial ? HouseAdvertising::kCloseAfter
                                       : HouseAdvertising::kRewardedLength;
  if (Card) Card->setActive(true);
  // A video may be left early (it then pays nothing); an interstitial only
  // once its few seconds are over.
  if (CloseButton) CloseButton->setActive(kind == AdKind::RewardedVideo);
  showCountdown();
}

void HouseAdCard::showCountdown() {
  if (!Countdown) return;
  Countdown->text = left_ > 0 ? std::to_string(static_cast<int>(std::ceil(left_))) : "";
}

void HouseAdCard::onUpdate() {
  HouseAdvertising* ads = service();
  if (ads && !ads->card() && !object().destroyed()) {
    ads->attach(this);
    attached_ = ads;
  }
  if (up_ && left_ > 0) {
    // Game time: a hidden window holds the countdown.
    left_ -= scene().deltaTime();
    if (left_ <= 0) {
      if (kind_ == AdKind::Interstitial) {
        if (CloseButton) CloseButton->setActive(true);
      } else {
        up_ = false;
        if (Card) Card->setActive(false);
        if (attached_) attached_->finished(kind_, true);
      }
    }
    showCountdown();
  }
  if (attached_ == ads && ads) ads->deliver();
}

void HouseAdCard::Close() {
  if (!up_) return;
  up_ = false;
  if (Card) Card->setActive(false);
  // Closing a video before its end leaves it unfinished.
  if (attached_) attached_->finished(kind_, left_ <= 0);
}

}  // namespace pindora

namespace pindora {

void HouseAdCard::Escape() {
  if (up_ && CloseButton && CloseButton->activeSelf()) Close();
}

}  // namespace pindora
