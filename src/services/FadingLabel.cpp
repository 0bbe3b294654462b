/*
 * A single timer drives the opacity of the text: show() starts it and onUpdate() runs it down.
 */
#include "services/FadingLabel.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(FadingLabel) {
  t.field("Shown", &FadingLabel::Shown);
}

void FadingLabel::onStart() {
  text_ = get<UiText>();
  // A show() that came before this has set the timer, and its text must stay visible.
  if (text_ && timer_ <= 0) text_->colour.a = 0;
}

void FadingLabel::show(const std::string& text) {
  if (!text_) text_ = get<UiText>();
  if (!text_) return;
  text_->text = text;
  timer_ = Shown + 1;
  text_->colour.a = 1;
}

void FadingLabel::onUpdate() {
  if (!text_ || timer_ <= 0) return;
  timer_ -= scene().deltaTime();
  // The last second of the timer is itself the alpha: 0.4 s left gives 0.4.
  text_->colour.a = timer_ > 1 ? 1.0f : std::max(0.0f, timer_);
}

}  // namespace pindora
