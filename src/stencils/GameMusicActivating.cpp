#include "stencils/GameMusicActivating.h"

#include <cmath>

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(GameMusicActivating) {
  t.field("AS", &GameMusicActivating::AS).required();
  t.field("clip", &GameMusicActivating::clip).required();
  t.field("CamBlock", &GameMusicActivating::CamBlock).required();
  t.method("Activate", &GameMusicActivating::Activate);
}

void GameMusicActivating::Activate() {
  AS->clip = clip[tuneIndex(scene().random())];
  AS->play();
  CamBlock->setActive(true);
}

int GameMusicActivating::tuneIndex(float r) {
  // nearbyint rounds in the default mode, to nearest with ties to even.
  return static_cast<int>(std::nearbyint(r));
}

}  // namespace pindora
