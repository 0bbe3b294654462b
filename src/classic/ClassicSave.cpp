#include "classic/ClassicSave.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "classic/SheetPicker.h"
#include "platform/log.h"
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
  t.field("NoteSeconds", &ClassicSave::NoteSeconds);
  t.method("Save", &ClassicSave::Save);
}

namespace fs = std::filesystem;

namespace {

// "Painting-20261224-093000" in local time.
std::string stampedName(const Services& services) {
  const auto now = services.clock ? services.clock->now() : std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("Painting-") + stamp;
}

// Straight-alpha "over" of one colour on another.
Colour over(const Colour& top, const Colour& below) {
  const float a = top.a + below.a * (1 - top.a);
  if (a <= 0) return Colour::clear();
  auto mix = [&](float t, float b) { return (t * top.a + b * below.a * (1 - top.a)) / a; };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
}

}  // namespace

void ClassicSave::onUpdate() {
  if (noteLeft_ <= 0 || !Note) return;
  noteLeft_ -= scene().deltaTime();
  Note->colour.a = std::min(1.0f, noteLeft_ * 2);
  if (noteLeft_ <= 0) Note->object().setActive(false);
}

TexturePtr ClassicSave::Compose() const {
  if (!Sheet || !Sheet->sprite || !Sheet->sprite->texture) return nullptr;
  auto picture = std::make_shared<Texture>(*Sheet->sprite->texture);
  const bool showsLines =
      Lines && Lines->isActiveAndEnabled() && Lines->sprite && Lines->sprite->texture;
  if (!showsLines) return picture;
  const Texture& lines = *Lines->sprite->texture;
  if (lines.width() != picture->width() || lines.height() != picture->height()) return picture;
  std::vector<Colour> px = picture->getPixels();
  const std::vector<Colour> ink = lines.getPixels();
  for (size_t i = 0; i < px.size(); ++i) px[i] = over(ink[i], px[i]);
  picture->setPixels(px);
  return picture;
}

std::string ClassicSave::SavePicture() {
  TexturePtr picture = Compose();
  const std::string& folder = scene().services().folders.pictures;
  std::string why;
  std::string path;
  if (!picture) {
    why = "there is no picture to save";
  } else if (folder.empty()) {
    why = "there is no pictures folder";
  } else {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      why = "cannot make the folder " + folder + ": " + ec.message();
    } else {
      // Never over an earlier picture, even one saved within the same second.
      const std::string base = stampedName(scene().services());
      for (int n = 1; n < 1000 && path.empty(); ++n) {
        std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        std::string candidate = (fs::path(folder) / name).string();
        if (!fs::exists(candidate, ec)) path = candidate;
      }
      if (path.empty()) why = "the folder " + folder + " holds too many pictures of this second";
    }
  }
  if (!path.empty() && !savePng(*picture, path, &why)) path.clear();
  if (path.empty()) {
    logWarning("free painting: the picture is not saved: " + why);
    note(FailedText);
  } else {
    logInfo("free painting: the picture is saved to " + path);
    note(SavedText);
  }
  return path;
}

void ClassicSave::note(const std::string& text) {
  if (!Note) return;
  Note->text = text;
  Note->colour.a = 1;
  Note->object().setActive(true);
  noteLeft_ = NoteSeconds;
}

}  // namespace pindora
