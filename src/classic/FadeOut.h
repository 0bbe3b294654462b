#pragma once
// A cover that hides a change of screen: opaque when switched on, it holds a
// moment, while what it covers starts up, then fades and switches itself off.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class FadeOut : public Component {
 public:
  float Hold = 0.05f;
  float Seconds = 0.35f;

  // Called each time it is switched on: covers again.
  void onEnable() override;
  void onUpdate() override;

 private:
  float left_ = 0;
};

}  // namespace pindora
