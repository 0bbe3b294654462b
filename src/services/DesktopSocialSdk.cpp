#include "services/DesktopSocialSdk.h"

namespace pindora {

void DesktopSocialSdk::initialize(std::function<void()> initComplete,
                                  std::function<void(bool)> onHide) {
  initialized_ = true;
  onHide_ = std::move(onHide);
  if (initComplete) initComplete();
  // A window that was hidden before the game was up still pauses it.
  if (!shown_ && onHide_) onHide_(false);
}

void DesktopSocialSdk::windowShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (onHide_) onHide_(shown);
}

}  // namespace pindora
