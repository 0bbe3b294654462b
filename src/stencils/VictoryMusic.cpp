/*
 * Gives the audio source its clip and plays it; ActivateMusic dereferences AS unchecked, hence the
 * required fields.
 */
#include "stencils/VictoryMusic.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(VictoryMusic) {
  t.field("AS", &VictoryMusic::AS).required();
  t.field("AC", &VictoryMusic::AC).required();
  t.method("ActivateMusic", &VictoryMusic::ActivateMusic);
}

void VictoryMusic::ActivateMusic() {
  AS->clip = AC;
  AS->play();
}

}  // namespace pindora
