#pragma once
// The button that opens the gallery, in the main menu and on the end screen
// of a picture. Hidden while nothing is saved; opens the gallery in the same
// scene, without a reload.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class AsyncLoad;
class WhichScene;

class InGalleryButton : public Component {
 public:
  // The button's backdrop, hidden with it.
  Ref<Object> Background;

 private:
  Ref<AsyncLoad> AL;
  Ref<UiText> text;
  Ref<WhichScene> WS;

 public:
  // Called each time the button is shown.
  void onEnable() override;
  // The button answers once the pictures are loaded.
  void onUpdate() override;

  void Pressed();
};

}  // namespace pindora
