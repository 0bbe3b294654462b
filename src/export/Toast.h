#pragma once
// A short line on screen that fades away: tells the player what a button
// did when nothing else shows it. Its object stays hidden until Show.

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class Toast : public Component {
 public:
  Ref<UiText> Text;
  // The pill behind the text, faded with it; may be left out.
  Ref<UiImage> Background;
  float Duration = 2.5f;  // seconds fully shown
  float FadeTime = 0.4f;  // seconds to fade out after that
  float Timer = 0;

  void onUpdate() override;

  // Shows message from now, replacing one still on screen.
  void Show(const std::string& message);

 private:
  void setAlpha(float k);
  bool haveBase_ = false;
  float textAlpha_ = 1;
  float backgroundAlpha_ = 1;
};

}  // namespace pindora
