#pragma once
// The main menu's quit: asks first, in a panel of its own, so that a stray
// Esc or click does not close the game.

#include "platform/scene.h"

namespace pindora {

class UiButton;

class QuitGame : public Component {
 public:
  // The "quit?" panel, hidden until asked.
  Ref<Object> Question;
  // The menu's quit button: it takes no Esc while the question is up, so Esc
  // reaches the question's own button.
  Ref<UiButton> QuitButton;

  void Ask();
  void Stay();
  void Quit();
};

}  // namespace pindora
