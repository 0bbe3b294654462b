#pragma once
// An overlay that fades out over the first moments of a scene. It is short
// and takes no pointer events, so the screen under it answers from the first
// frame.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class DisDark : public Component {
 public:
  // Called once before the first frame.
  void onStart() override;
  void onUpdate() override;

 private:
  Ref<UiImage> m;
  // Seconds left.
  float Opacity = 0;
  static constexpr float kFade = 0.4f;
};

}  // namespace pindora
