#pragma once
// A card of the level chooser: a press on it starts its level in the same
// scene.

#include "platform/scene.h"

namespace pindora {

class UniversalLevel;
class GameMusicActivating;
class Tallo;

class OpenLevel : public Component {
 public:
  Ref<UniversalLevel> UL;
  // The level this card opens.
  int actualLevel = 0;
  Ref<Object> ChooseLevel;
  Ref<Object> GamePlayCanvas;
  Ref<Object> ColorAdder;
  // Takes the camera's pose when the level opens.
  Ref<Object> StartPosForGame;
  Ref<Object> Cam;
  Ref<GameMusicActivating> GMA;
  Ref<Tallo> tallo;

  // Called once before the first frame: shows the gradient strip.
  void onStart() override;
  // Called when a press that began on the card ends: opens the level.
  void onPointerRelease() override;
};

}  // namespace pindora
