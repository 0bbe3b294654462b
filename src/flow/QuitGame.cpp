/*
 * Ask and Stay are opposites: one shows the question and disables the menu's button, the other
 * undoes both. Quit only passes the request to the scene.
 */
#include "flow/QuitGame.h"

#include "platform/registry.h"
#include "platform/ui.h"

namespace pindora {

PINDORA_COMPONENT(QuitGame) {
  t.required("Question", &QuitGame::Question);
  t.field("QuitButton", &QuitGame::QuitButton);
  t.method("Ask", &QuitGame::Ask);
  t.method("Stay", &QuitGame::Stay);
  t.method("Quit", &QuitGame::Quit);
}

void QuitGame::Ask() {
  Question->setActive(true);
  // The button is optional; the question works without it.
  if (QuitButton) QuitButton->interactable = false;
}

void QuitGame::Stay() {
  Question->setActive(false);
  if (QuitButton) QuitButton->interactable = true;
}

void QuitGame::Quit() {
  scene().requestQuit();
}

}  // namespace pindora
