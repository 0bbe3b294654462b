#pragma once
// The play screen's undo button: takes back the newest stroke of the picture
// in play, and looks switched off while there is none to take back.

#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class StrokeUndo;

class UndoButton : public Component {
 public:
  Ref<UiButton> Button;

  // Called once when the object is first active: takes its own button.
  void onCreate() override;
  // Follows whether the picture in play has a stroke to take back.
  void onUpdate() override;

  // Bound to the button's click and, through it, to Ctrl+Z.
  void OnButton();

 private:
  StrokeUndo* current();

  Ref<StrokeUndo> undo_;
};

}  // namespace pindora
