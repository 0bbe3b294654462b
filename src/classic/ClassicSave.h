#pragma once
// The classic mode's save button: the painted picture with its line art on
// top, written as a new PNG file into the pictures folder. A short note
// tells the player where it went, or that it did not.

#include <string>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class SheetPicker;

class ClassicSave : public Component {
 public:
  Ref<SpriteRenderer> Sheet;
  Ref<SpriteRenderer> Lines;
  // Which line art the picture was painted on.
  Ref<SheetPicker> Picker;
  // Shown for a moment after each save.
  Ref<UiText> Note;
  std::string SavedText = "Saved to your Pictures folder";
  std::string FailedText = "The picture could not be saved";
  float NoteSeconds = 2.5f;

  void onUpdate() override;

  // Saves the picture; returns the file written, or empty on failure.
  std::string SavePicture();
  // Bound to the save button.
  void Save() { SavePicture(); }

  // The sheet with the line art, when it shows, laid over it.
  TexturePtr Compose() const;

 private:
  void note(const std::string& text);
  float noteLeft_ = 0;
};

}  // namespace pindora
