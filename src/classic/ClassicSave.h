#pragma once
// The classic mode's save button. A picture painted on a level's line art
// goes into the gallery as a composition of that level, where the gallery
// lays the same lines over it; one on the blank sheet, which has no lines
// for the gallery to lay on, is written as a new PNG file into the pictures
// folder. A short note tells the player where it went, or that it did not.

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
  std::string GalleryText = "Saved to your gallery";
  float NoteSeconds = 2.5f;

  void onUpdate() override;

  // Saves the picture with its lines into the pictures folder; returns the
  // file written, or empty on failure.
  std::string SavePicture();
  // Saves the paint as a gallery composition of the level whose line art it
  // was painted on; returns the slot, or -1 without a level or a gallery.
  int SaveToGallery();
  // Bound to the save button: the gallery for a level's line art, the
  // pictures folder for the blank sheet.
  void Save();

  // The sheet with the line art, when it shows, laid over it.
  TexturePtr Compose() const;

 private:
  void note(const std::string& text);
  float noteLeft_ = 0;
};

}  // namespace pindora
