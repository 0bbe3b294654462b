#pragma once
// The card of the house advertisements (see HouseAdvertising): sits on the
// object tagged "Inter", next to VexoAddInterstitial, and shows Card over
// everything while an advertisement runs.

#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace pindora {

class HouseAdvertising;

class HouseAdCard : public Component {
 public:
  Ref<Object> Card;
  Ref<Object> CloseButton;
  // Seconds left: until the close button (interstitial) or the end (video).
  Ref<UiText> Countdown;

  ~HouseAdCard() override;

  void onCreate() override;
  void onUpdate() override;

  // Called by the service.
  void present(AdKind kind);
  // Bound to the close button.
  void Close();
  // Esc: closes the card only when its close button is up, and keeps Esc
  // from reaching the screen beneath while it is not.
  void Escape();

  bool up() const { return up_; }

 private:
  HouseAdvertising* service() const;
  void showCountdown();

  HouseAdvertising* attached_ = nullptr;
  bool up_ = false;
  AdKind kind_ = AdKind::Interstitial;
  float left_ = 0;
};

}  // namespace pindora
