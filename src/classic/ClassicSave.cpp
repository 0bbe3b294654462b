/*
 * Saves the painted sheet by one of two routes and reports the outcome in a note that fades. Save
 * tries the gallery first and falls back to a PNG file when that route returns -1. The file is
 * made from a composed copy with the line art blended in, while the gallery is given the sheet's
 * own texture and the level number. Both routes end in note(), whose countdown onUpdate runs down.
 */
#include "classic/ClassicSave.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "classic/SheetPicker.h"
#include "gallery/AsyncLoad.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace pindora {

PINDORA_COMPONENT(ClassicSave) {
  t.field("Sheet", &ClassicSave::Sheet).required();
  t.field("Lines", &ClassicSave::Lines);
  t.field("Picker", &ClassicSave::Picker);
  t.field("Note", &ClassicSave::Note);
  t.field("SavedText", &ClassicSave::SavedText);
  t.field("FailedText", &ClassicSave::FailedText);
  t.field("GalleryText", &ClassicSave::GalleryText);
  t.field("NoteSeconds", &ClassicSave::NoteSeconds);
  t.method("Save", &ClassicSave::Save);
}

namespace fs = std::filesystem;

namespace {

// Straight-alpha "over" of one colour on another.
Colour over(const Colour& top, const Colour& below) {
  // Ink of alpha 0.5 on opaque paint gives 0.5 + 1 * 0.5 = 1, and each channel becomes the even
  // mean of the two.
  const float a = top.a + below.a * (1 - top.a);
  // Two fully clear pixels would otherwise divide by zero in mix.
  if (a <= 0) return Colour::clear();
  auto mix = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

}  // namespace

void ClassicSave::onUpdate() {
  if (noteLeft_ <= 0 || !Note) return;
  noteLeft_ -= scene().deltaTime();
  // Stays opaque until half a second is left, then fades: 0.25 seconds left gives alpha 0.5.
  Note->colour.a = std::min(1.0f, noteLeft_ * 2);
  if (noteLeft_ <= 0) Note->object().setActive(false);
}

TexturePtr ClassicSave::Compose() const {
  if (!Sheet || !Sheet->sprite || !Sheet->sprite->texture) return nullptr;
  // Blending works on this copy, so the lines never get into the paint on the sheet.
  auto picture = std::make_shared<Texture>(*Sheet->sprite->texture);
  const bool showsLines =
      Lines && Lines->isActiveAndEnabled() && Lines->sprite && Lines->sprite->texture;
  if (!showsLines) return picture;
  const Texture& lines = *Lines->sprite->texture;
  // The loop below pairs pixels by index, so line art of another size is left out and the paint is
  // returned alone.
  if (lines.width() != picture->width() || lines.height() != picture->height()) return picture;
  std::vector<Colour> px = picture->getPixels();
  const std::vector<Colour> ink = lines.getPixels();
  for (size_t i = 0; i < px.size(); ++i) px[i] = over(ink[i], px[i]);
  picture->setPixels(px);
  return picture;
}

std::string ClassicSave::SavePicture() {
  TexturePtr picture = Compose();
  PictureSave saved;
  if (picture) saved = savePngToPictures(*picture, "Painting", scene().services());
  if (!saved.saved) {
    logWarning("free painting: the picture is not saved: " +
               (picture ? saved.error : std::string("there is no picture to save")));
    note(FailedText);
    return "";
  }
  logInfo("free painting: the picture is saved to " + saved.path);
  note(SavedText);
  return saved.path;
}

int ClassicSave::SaveToGallery() {
  const int level = Picker ? Picker->chosen() : SheetPicker::kNone;
  const bool painted = Sheet->sprite && Sheet->sprite->texture;
  // Nothing is written or noted on this path, which leaves the message to the fallback in Save.
  if (level < 0 || !painted || !findLoader(scene())) return -1;
  const int slot = saveComposition(scene(), *Sheet->sprite->texture, level);
  logInfo("free painting: the picture is saved to the gallery, slot " + std::to_string(slot));
  note(GalleryText);
  return slot;
}

void ClassicSave::Save() {
  if (SaveToGallery() < 0) SavePicture();
}

void ClassicSave::note(const std::string& text) {
  if (!Note) return;
  Note->text = text;
  Note->colour.a = 1;
  Note->object().setActive(true);
  // A save made while an older note still shows restarts the full time.
  noteLeft_ = NoteSeconds;
}

}  // namespace pindora
