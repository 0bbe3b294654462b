#include "stencils/LevelLabel.h"

#include <string>

#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(LevelLabel) {
  t.field("Timer", &LevelLabel::Timer);
  t.field("text", &LevelLabel::text).required();
}

void LevelLabel::onEnable() {
  Timer = 2;
  text->text = "Level " + std::to_string(int64_t{scene().store().getInt(keys::kActualLevel)} + 1);
}

void LevelLabel::onUpdate() {
  if (Timer < 0) {
    object().destroy();
    return;
  }
  Timer -= scene().deltaTime();
  // Above 1 the label shows opaque: a second in full, then a second fading.
  text->colour.a = Timer;
}

}  // namespace pindora
