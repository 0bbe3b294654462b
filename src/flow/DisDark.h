#pragma once
// A dark overlay that stays opaque for a second and fades out over the next.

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
};

}  // namespace pindora
