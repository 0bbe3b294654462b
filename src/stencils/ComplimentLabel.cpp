#include "stencils/ComplimentLabel.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ComplimentLabel) {
  t.field("compliment", &ComplimentLabel::compliment);
  t.field("text", &ComplimentLabel::text).required();
  t.field("Timer", &ComplimentLabel::Timer);
}

void ComplimentLabel::onEnable() {
  if (compliment.empty()) {
    logWarning("ComplimentLabel on '" + object().path() + "': field 'compliment' is empty");
  } else {
    const int n = static_cast<int>(compliment.size());
    text->text = compliment[scene().randomRange(0, n)];
  }
  Timer = 1;
  // The label is switched off rather than its object, which may be this one.
  text->setEnabled(false);
}

void ComplimentLabel::onUpdate() {
  Timer -= scene().deltaTime();
  if (Timer < 0) {
    text->setEnabled(true);
    setEnabled(false);
  }
}

}  // namespace pindora
