#pragma once
// Plays the victory clip when the scene asks for it.

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace pindora {

class VictoryMusic : public Component {
 public:
  Ref<AudioSource> AS;
  AudioClipPtr AC;

  void ActivateMusic();
};

}  // namespace pindora
