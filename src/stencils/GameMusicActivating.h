#pragma once
// Starts one of the game tunes at the start of play.

#include <vector>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace pindora {

class GameMusicActivating : public Component {
 public:
  Ref<AudioSource> AS;
  // At least two tunes; only the first two are ever picked.
  std::vector<AudioClipPtr> clip;
  Ref<Object> CamBlock;

  void Activate();
  // The tune for a uniform number r in [0, 1]: r rounded to the nearest
  // integer, a half going to the even neighbour.
  static int tuneIndex(float r);
};

}  // namespace pindora
