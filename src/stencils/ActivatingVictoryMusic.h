#pragma once
// At the end of a picture: victory music, the next level opened.

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace pindora {

class Tallo;

class ActivatingVictoryMusic : public Component {
 public:
  Ref<AudioSource> AS;
  AudioClipPtr AC;
  // The stored highest open level after the update.
  int32_t MaxLevel = 0;
  Ref<Tallo> tallo;
  Ref<Object> Pulsation;
  // "MaxLevel" is never raised past this.
  int32_t GeneralMaxLevel = 0;

  // Called once when its object first becomes active, at the end of a picture.
  void onStart() override;
};

}  // namespace pindora
