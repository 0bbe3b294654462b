/*
 * One countdown, Timer, drives everything: Show() refills it, onUpdate() runs it down, derives the
 * alpha from it and hides the object at zero.
 */
#include "export/Toast.h"

#include <algorithm>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Toast) {
  t.field("Text", &Toast::Text).required();
  t.field("Background", &Toast::Background);
  t.field("Duration", &Toast::Duration);
  t.field("FadeTime", &Toast::FadeTime);
  t.field("Timer", &Toast::Timer);
}

void Toast::onUpdate() {
  Timer -= scene().deltaTime();
  if (Timer <= 0) {
    object().setActive(false);
    return;
  }
  // With a FadeTime of 0.4, a Timer of 0.1 gives a quarter of the full alpha.
  setAlpha(FadeTime > 0 ? std::min(1.0f, Timer / FadeTime) : 1.0f);
}

void Toast::Show(const std::string& message) {
  // The scene's alphas are the fully shown look; fading scales them.
  if (!haveBase_) {
    // Read only once, as a later Show() may come in mid-fade.
    if (Text) textAlpha_ = Text->colour.a;
    if (Background) backgroundAlpha_ = Background->colour.a;
    haveBase_ = true;
  }
  if (Text) Text->text = message;
  Timer = Duration + FadeTime;
  setAlpha(1);
  object().setActive(true);
}

void Toast::setAlpha(float k) {
  if (Text) Text->colour.a = textAlpha_ * k;
  if (Background) Background->colour.a = backgroundAlpha_ * k;
}

}  // namespace pindora
