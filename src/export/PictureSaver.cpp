/*
 * Blends the scene's line art into the painted texture in place, then keeps a separate copy, which
 * each save writes out as a PNG. Picture changes its meaning on the way: the texture taken from
 * the scene before the join, a copy of its own after it. The pixel helpers change only the bytes
 * in memory, so the join follows them with upload(). The replay code uses joinLineArt() and
 * picturesFolderName() too.
 */
#include "export/PictureSaver.h"

#include <filesystem>

#include "export/Toast.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(PictureSaver) {
  t.needsTag("Drawing");
  t.field("Picture", &PictureSaver::Picture);
  t.field("Line", &PictureSaver::Line);
  t.field("TurnQuarter", &PictureSaver::TurnQuarter);
  t.field("Message", &PictureSaver::Message);
  t.method("SaveThePicture", &PictureSaver::SaveThePicture);
}

namespace {

TexturePtr spriteTextureOf(const Scene& scene, const char* tag) {
  Object* o = scene.findWithTag(tag);
  auto* r = o ? o->get<SpriteRenderer>() : nullptr;
  return r && r->sprite ? r->sprite->texture : nullptr;
}

}  // namespace

void PictureSaver::onStart() {
  Picture = spriteTextureOf(scene(), "Drawing");
  Line = spriteTextureOf(scene(), "Line");
  JoinPictures();
}

void PictureSaver::JoinPictures() {
  if (!Picture) {
    logError("PictureSaver on '" + object().path() +
             "': no active object tagged \"Drawing\" shows a picture; nothing to save");
    return;
  }
  // joinLineArt() walks both buffers with the pixel count of the picture, so line art of another
  // size would put lines in the wrong place or be read past its end.
  if (Line && (Line->width() != Picture->width() || Line->height() != Picture->height())) {
    logError("PictureSaver on '" + object().path() + "': the line art '" + Line->name() +
             "' is not the size of the picture '" + Picture->name() + "'; saved without lines");
  } else if (Line) {
    joinLineArt(*Picture, *Line);
    Picture->upload();
  }
  // Without the turn a copy is made all the same, so that the saved texture is never the one the
  // scene's sprite shows.
  Picture = TurnQuarter ? quarterTurnClockwise(*Picture) : std::make_shared<Texture>(*Picture);
  Picture->upload();
  // Only the object is hidden: Line keeps its texture, which the replay lays over its own frames.
  if (Object* line = scene().findWithTag("Line")) line->setActive(false);
}

void PictureSaver::SaveThePicture() {
  if (!Picture) {
    logError("PictureSaver on '" + object().path() + "': there is no picture to save");
    if (Message) Message->Show("Could not save the picture");
    return;
  }
  const Services& services = scene().services();
  PictureSave saved = savePngToPictures(*Picture, "CutePicture", services);
  if (Message) {
    Message->Show(saved.saved ? "Saved to " + picturesFolderName(services.folders.pictures)
                              : "Could not save the picture");
  }
}

// "/home/Pictures/Pindora" gives "Pictures/Pindora"; a bare "Pindora" has no parent and comes back
// as it is.
std::string picturesFolderName(const std::string& folder) {
  std::filesystem::path p(folder);
  std::filesystem::path parent = p.parent_path().filename();
  return parent.empty() ? p.filename().string() : (parent / p.filename()).string();
}

void joinLineArt(Texture& picture, const Texture& line) {
  const size_t n = static_cast<size_t>(picture.width()) * picture.height();
  const int pc = picture.channels(), lc = line.channels();
  uint8_t* p = picture.data();
  const uint8_t* l = line.data();
  for (size_t i = 0; i < n; ++i, p += pc, l += lc) {
    if (pc == 4 && p[3] != 255) continue;  // only exactly opaque pixels take lines
    // Line art without alpha counts as opaque and replaces the paint. With p = 200, l = 0 and t =
    // 128 the blend is (200 * 127 + 0 + 127) / 255 = 100.
    const unsigned t = lc == 4 ? l[3] : 255;
    if (t == 0) continue;
    // p + (l - p) * t in steps of 1/255, rounded to the nearest step as a
    // float blend stored in the texture would be; never exactly a half.
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>((p[c] * (255 - t) + l[c] * t + 127) / 255);
  }
  picture.markAllChanged();
}

TexturePtr quarterTurnClockwise(const Texture& picture) {
  const int w = picture.width(), h = picture.height();
  auto out = std::make_shared<Texture>(h, w, TextureFormat::RGBA8);
  out->setName(picture.name());
  const int pc = picture.channels();
  const uint8_t* src = picture.data();
  uint8_t* dst = out->data();
  // Row r of the copy is column w - 1 - r of the picture, read upwards.
  for (int r = 0; r < w; ++r) {
    // For w = 3 and h = 2, row 0 of the copy starts at column 2 of source row 0; each step then
    // moves s on by one whole source row, to column 2 of row 1.
    const uint8_t* s = src + static_cast<size_t>(w - 1 - r) * pc;
    uint8_t* d = dst + static_cast<size_t>(r) * h * 4;
    for (int c = 0; c < h; ++c, s += static_cast<size_t>(w) * pc, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = pc == 4 ? s[3] : 255;
    }
  }
  out->markAllChanged();
  return out;
}

}  // namespace pindora
