/*
 * Finds the StrokeUndo on the object tagged "Drawing" and keeps it until that object goes
 * inactive; the per-frame enabling and the click share this look-up.
 */
#include "canvas/UndoButton.h"

#include "canvas/StrokeUndo.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(UndoButton) {
  t.field("Button", &UndoButton::Button);
  t.method("OnButton", &UndoButton::OnButton);
}

void UndoButton::onCreate() {
  if (!Button) Button = object().get<UiButton>();
}

void UndoButton::onUpdate() {
  StrokeUndo* undo = current();
  if (Button) Button->interactable = undo && undo->canUndo();
}

void UndoButton::OnButton() {
  if (StrokeUndo* undo = current()) undo->Undo();
}

// May return null, so both callers test it; while nothing is found, each call searches again.
StrokeUndo* UndoButton::current() {
  // The picture in play changes only with the level shown.
  if (!undo_ || !undo_->object().activeInHierarchy()) {
    Object* drawing = scene().findWithTag("Drawing");
    undo_ = drawing ? drawing->get<StrokeUndo>() : nullptr;
  }
  return undo_.get();
}

}  // namespace pindora
