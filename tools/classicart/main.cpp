// pindora-classicart SOURCE OUT: renders SOURCE/*.svg and SOURCE/cards/*.svg
// into PNG files of the same names under OUT (cards/ kept), each at the SVG's
// own size, and writes the classic tools' models into OUT/models.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "Models.h"

namespace fs = std::filesystem;

namespace {

// On failure the result is false and error starts with the path concerned; on success error is
// left alone. GLib and Cairo objects are freed by hand here, so an added early return has to
// release whatever exists at that point.
bool render(const fs::path& svg, const fs::path& png, std::string& error) {
  GError* gerr = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &gerr);
  if (!handle) {
    error = svg.string() + ": not readable as SVG: " + (gerr ? gerr->message : "unknown error");
    if (gerr) g_error_free(gerr);
    return false;
  }
  double w = 0, h = 0;
  // Sizes below one pixel are refused too, so the rounding below yields at least 1 by 1.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1) {
    g_object_unref(handle);
    error = svg.string() + ": the SVG gives no width and height in pixels";
    return false;
  }
  // The surface needs whole pixels while the viewport keeps the exact size: a width of 100.4 gives
  // 100 columns and 100.6 gives 101, so the drawing is not rescaled to fit the rounding.
  const int width = static_cast<int>(std::lround(w)), height = static_cast<int>(std::lround(h));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, w, h};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerr);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    error = svg.string() + ": cannot be drawn: " + (gerr ? gerr->message : "unknown error");
    if (gerr) g_error_free(gerr);
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo writes straight alpha, as the game reads its textures.
  const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = png.string() + ": cannot be written: " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pindora-classicart SOURCE OUT\n";
    return 2;
  }
  const fs::path source = argv[1], out = argv[2];
  std::error_code ec;
  int rendered = 0;
  // For source itself the relative path is ".", so its pictures land directly in out; the second
  // round lands in out/cards.
  for (const fs::path& folder : {source, source / "cards"}) {
    const fs::path target = out / fs::relative(folder, source, ec);
    fs::create_directories(target, ec);
    if (ec) {
      std::cerr << "pindora-classicart: cannot make " << target << ": " << ec.message() << "\n";
      return 1;
    }
    // The walk does not descend, so cards met inside source is skipped for lacking the .svg
    // extension. A folder that cannot be opened yields an empty walk, not an error.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".svg") continue;
      std::string error;
      if (!render(entry.path(), target / entry.path().stem().concat(".png"), error)) {
        std::cerr << "pindora-classicart: " << error << "\n";
        return 1;
      }
      ++rendered;
    }
  }
  // The count spans both folders, so either one may hold no drawings as long as the other does.
  if (rendered == 0) {
    std::cerr << "pindora-classicart: no SVG files in " << source << "\n";
    return 1;
  }
  std::string error;
  fs::create_directories(out / "models", ec);
  // The folder's result is tested first: writeModels only opens files inside it and does not
  // create it.
  if (ec || !classicart::writeModels((out / "models").string(), error)) {
    std::cerr << "pindora-classicart: " << (ec ? ec.message() : error) << "\n";
    return 1;
  }
  return 0;
}
