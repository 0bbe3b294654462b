#pragma once
// A label that shows a text for a while and then fades out.

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class FadingLabel : public Component {
 public:
  // Seconds in full, then one more second fading.
  float Shown = 1.5f;

  void onStart() override;
  void onUpdate() override;
  void show(const std::string& text);

 private:
  Ref<UiText> text_;
  float timer_ = 0;
};

}  // namespace pindora
