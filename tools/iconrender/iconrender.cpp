// pindora-iconrender: renders the SVG icon into the PNG sizes of the hicolor
// icon theme, as share/icons/hicolor/NxN/apps/NAME.png under an output folder.
// Usage: pindora-iconrender ICON.svg OUTPUT_FOLDER NAME SIZE...

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

// The handle stays with the caller, so one parsed drawing serves every size. librsvg scales it to
// fit the square viewport and keeps its proportions.
static bool render(RsvgHandle* svg, int size, const fs::path& file, std::string& error) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
  GError* err = nullptr;
  bool ok = rsvg_handle_render_document(svg, cr, &viewport, &err);
  if (!ok) {
    error = err ? err->message : "cannot be drawn";
    if (err) g_error_free(err);
  }
  // This drops only the context; the surface keeps the pixels for the PNG below.
  cairo_destroy(cr);
  // A failed drawing skips the write, so its message survives and no blank icon is left behind.
  if (ok && cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + file.string();
    ok = false;
  }
  cairo_surface_destroy(surface);
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: pindora-iconrender ICON.svg OUTPUT_FOLDER NAME SIZE...\n";
    return 2;
  }
  GError* err = nullptr;
  RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &err);
  if (!svg) {
    std::cerr << "pindora-iconrender: " << argv[1] << ": " << (err ? err->message : "unreadable")
              << "\n";
    if (err) g_error_free(err);
    return 1;
  }
  int status = 0;
  // The first failure ends the loop, with icons of earlier sizes left in place; a bad size gives
  // status 2, a failed render 1. Both paths still reach the unref at the end.
  for (int i = 4; i < argc && status == 0; ++i) {
    const std::string text = argv[i];
    int size = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The end check refuses trailing text: "48px" parses as 48 but stops at the p. A number too
    // large for int is caught through ec.
    if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > 1024) {
      std::cerr << "pindora-iconrender: size '" << text << "' is not a whole number of pixels\n";
      status = 2;
      break;
    }
    const std::string dims = text + "x" + text;
    fs::path dir = fs::path(argv[2]) / "share/icons/hicolor" / dims / "apps";
    std::error_code fsError;
    // The result is not tested here: without the folder, the PNG write in render fails and reports
    // the path.
    fs::create_directories(dir, fsError);
    std::string why;
    if (!render(svg, size, dir / (std::string(argv[3]) + ".png"), why)) {
      std::cerr << "pindora-iconrender: " << argv[1] << " at " << dims << ": " << why << "\n";
      status = 1;
    }
  }
  g_object_unref(svg);
  return status;
}
