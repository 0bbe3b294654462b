#pragma once
// Press feedback for interface elements: swells while held and clicks.

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class UIClicking : public Component, public UiPointerHandler {
 public:
  Vec3 PrimalScale{1, 1, 1};
  Ref<AudioSource> AS;

  // Called once before the first frame.
  void onStart() override;
  void onUiPointerDown() override;
  void onUiPointerUp() override;
};

}  // namespace pindora
