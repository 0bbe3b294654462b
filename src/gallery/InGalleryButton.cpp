/*
 * Shows a loading label, then polls the loader each frame until the pictures are ready and the
 * button can be pressed.
 */
#include "gallery/InGalleryButton.h"

#include "flow/WhichScene.h"
#include "gallery/AsyncLoad.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(InGalleryButton) {
  t.field("Background", &InGalleryButton::Background);
  t.method("Pressed", &InGalleryButton::Pressed);
}

void InGalleryButton::onEnable() {
  Scene& s = scene();
  if (Object* flow = s.findWithTag("WhichScene")) WS = flow->get<WhichScene>();
  // Slots have no gaps, so a missing slot 0 means that nothing is saved.
  if (!s.store().has("pictureCode0")) {
    if (Background) Background->setActive(false);
    object().setActive(false);
  }
  AL = findLoader(s);
  text = object().getInChildren<UiText>(true);
  if (text) text->text = "loading...";
}

void InGalleryButton::onUpdate() {
  if (!AL || !AL->Loaded) return;
  if (text) text->text = "Go to gallery";
  if (auto* button = get<UiButton>()) button->interactable = true;
}

void InGalleryButton::Pressed() {
  // The scene number is stored first, because Route is given no argument to tell it where to go.
  scene().store().setInt(keys::kScene, 3);
  if (WS) WS->Route();
}

}  // namespace pindora
