/*
 * Draws one PNG that shows the finished picture of every listed level in a grid, with its number
 * and name underneath. The level list fixes how many cells there are, and a level's position in it
 * decides both its picture's file name and its cell. Pictures are loaded one at a time, converted
 * to Cairo's pixel layout and scaled onto a shared sheet. Trouble with the list, a picture or the
 * final rename surfaces as a LevelError, and the target is replaced only once the whole sheet has
 * been written.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "LevelBuild.h"

namespace levelbuild {
namespace {

// All in pixels. A cell is a 256 by 192 thumbnail with a 30 pixel label strip below, and the gap
// also runs round the outside: three columns make a sheet 18 + 3 * 274 = 840 wide.
constexpr int kThumbWidth = 256;
constexpr int kThumbHeight = 192;
constexpr int kGap = 18;
constexpr int kLabelHeight = 30;
// The end screen's wall and the labels' ink of the game's screens.
constexpr double kBackground[3] = {0xff / 255.0, 0xf3 / 255.0, 0xe4 / 255.0};
constexpr double kInk[3] = {0x5a / 255.0, 0x4e / 255.0, 0x7c / 255.0};

// Frees the context when a LevelError leaves the drawing loop early.
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Turns straight RGBA bytes into Cairo's ARGB32: one native-endian word per pixel, with colour
// premultiplied by alpha. Adding 127 before dividing rounds to nearest, so 200 at alpha 128
// becomes 25727 / 255 = 100.
Surface toSurface(const Image& image) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int row = 0; row < image.height; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(row) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.at(x, row);
      const unsigned a = p[3];
      auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      out[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  }
  // Cairo must be told that the pixels changed behind its back, as the flush above readied them
  // for direct writing.
  cairo_surface_mark_dirty(s.get());
  return s;
}

}  // namespace

void writeContactSheet(const std::filesystem::path& contentDir,
                       const std::filesystem::path& picturesDir, const std::filesystem::path& out) {
  const std::filesystem::path manifestFile = contentDir / "levels" / "levels.json";
  std::ifstream in(manifestFile);
  // With exceptions off, broken JSON comes back as a discarded value and gets the same message as
  // a missing list. Refusing an empty list also keeps columns above zero for the division below.
  const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
  if (!in || manifest.is_discarded() || !manifest.contains("levels") ||
      !manifest["levels"].is_array() || manifest["levels"].empty()) {
    throw LevelError(manifestFile.string() + ": cannot be read as the list of levels");
  }
  const nlohmann::json& levels = manifest["levels"];
  const int count = int(levels.size());
  const int columns = std::min(count, kSheetColumns);
  // Rounds up, so a part-filled last row still gets its space: 10 levels in 4 columns need 13 / 4
  // = 3 rows.
  const int rows = (count + columns - 1) / columns;
  const int cellHeight = kThumbHeight + kLabelHeight;
  Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                           kGap + columns * (kThumbWidth + kGap),
                                           kGap + rows * (cellHeight + kGap)));
  Context cr(cairo_create(sheet.get()));
  cairo_set_source_rgb(cr.get(), kBackground[0], kBackground[1], kBackground[2]);
  cairo_paint(cr.get());
  cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr.get(), 17);

  for (int i = 0; i < count; ++i) {
    char file[32];
    // Files count from 1 and are padded to two digits: the first level is level-01.png.
    std::snprintf(file, sizeof file, "level-%02d.png", i + 1);
    const std::filesystem::path picture = picturesDir / file;
    Image image;
    try {
      image = readPng(picture);
    } catch (const LevelError& e) {
      throw LevelError("level " + std::to_string(i + 1) + ": no finished picture: " + e.what());
    }
    // With 4 columns, i = 5 falls in column 1 of row 1: x = 18 + 274 = 292, y = 18 + 240 = 258.
    const double x = kGap + (i % columns) * (kThumbWidth + kGap);
    const double y = kGap + (i / columns) * (cellHeight + kGap);
    Surface thumb = toSurface(image);
    cairo_save(cr.get());
    cairo_translate(cr.get(), x, y);
    // Width and height scale separately, so a picture that is not 4:3 is stretched to fill the
    // thumbnail. The source is set after the transform, which puts its corner at the cell's
    // corner.
    cairo_scale(cr.get(), double(kThumbWidth) / image.width, double(kThumbHeight) / image.height);
    cairo_set_source_surface(cr.get(), thumb.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    // Back to sheet coordinates, which the label's position and font size rely on.
    cairo_restore(cr.get());

    // A hand-edited list may hold anything: a name that is no text is left out.
    const nlohmann::json& entry = levels[i];
    const std::string name =
        entry.is_object() && entry.contains("name") && entry["name"].is_string()
            ? entry["name"].get<std::string>()
            : std::string();
    const std::string label = std::to_string(i + 1) + "  " + name;
    cairo_set_source_rgb(cr.get(), kInk[0], kInk[1], kInk[2]);
    // Cairo places text by its baseline, here 8 pixels above the cell's bottom.
    cairo_move_to(cr.get(), x + 4, y + kThumbHeight + kLabelHeight - 8);
    cairo_show_text(cr.get(), label.c_str());
  }
  // Drawing ends before the sheet's pixels are read back.
  cr.reset();
  // Written beside the target first, so a failure leaves the last sheet whole.
  const std::filesystem::path part = out.string() + ".part";
  writePng(straightColour(sheet.get()), part);
  std::error_code ec;
  std::filesystem::rename(part, out, ec);
  if (ec) throw LevelError(out.string() + ": cannot be written: " + ec.message());
}

}  // namespace levelbuild
