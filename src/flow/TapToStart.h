#pragma once
// Opens play from the main menu: swaps the menu for the play screen and
// switches on the canvas, the brush cursor and the stencil sequence.

#include "platform/scene.h"

namespace pindora {

class TapToStart : public Component {
 public:
  Ref<Object> MainMenuCanvas;
  Ref<Object> GamePlayCanvas;
  // The gradient strip, found by the tag "AddColor" at creation.
  Ref<Object> ColorAdder;

  // Called once when the object is first active: puts the menu up.
  void onCreate() override;

  void Tap();
};

}  // namespace pindora
