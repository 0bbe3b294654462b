#include <algorithm>
#include <fstream>
#include <system_error>

#include <png.h>

#include "LevelBuild.h"

namespace levelbuild {

void writePng(const Image& image, const std::filesystem::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, file.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    throw LevelError(file.string() + ": cannot be written: " + png.message);
  }
}

Image readPng(const std::filesystem::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    throw LevelError(file.string() + ": cannot be read as PNG: " + png.message);
  }
  png.format = PNG_FORMAT_RGBA;
  Image image(int(png.width), int(png.height));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    const std::string why = png.message;
    png_image_free(&png);
    throw LevelError(file.string() + ": cannot be read as PNG: " + why);
  }
  return image;
}

namespace {

std::string relative(const LevelSource& level, const std::string& file) {
  return "levels/" + level.folder + "/" + file;
}

std::string maskFile(std::size_t k) {
  return "mask" + std::to_string(k) + ".png";
}

}  // namespace

void writeLevel(const LevelSource& level, const RenderedLevel& rendered,
                const std::filesystem::path& contentDir) {
  const std::filesystem::path dir = contentDir / "levels" / level.folder;
  std::error_code ec;
  // Start clean, so a stencil taken out of a level leaves no stale mask behind.
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) throw LevelError(dir.string() + ": cannot be created: " + ec.message());
  writePng(rendered.blank, dir / "blank.png");
  writePng(rendered.lines, dir / "lines.png");
  writePng(rendered.thumb, dir / "thumb.png");
  for (std::size_t k = 0; k < rendered.masks.size(); ++k) {
    writePng(rendered.masks[k], dir / maskFile(k));
  }
}

nlohmann::ordered_json manifestEntry(const LevelSource& level, const RenderedLevel& rendered,
                                     int index) {
  nlohmann::ordered_json stencils = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < level.stencils.size(); ++k) {
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    for (const Swatch& swatch : level.stencils[k].palette) {
      nlohmann::ordered_json entry = {{"colour", swatch.colour}};
      if (swatch.price > 0) entry["price"] = swatch.price;
      palette.push_back(std::move(entry));
    }
    stencils.push_back({{"name", level.stencils[k].name},
                        {"mask", relative(level, maskFile(k))},
                        {"open", rendered.openPixels[k]},
                        {"palette", std::move(palette)}});
  }
  return {{"index", index},
          {"folder", level.folder},
          {"name", level.name},
          {"width", rendered.blank.width},
          {"height", rendered.blank.height},
          {"blank", relative(level, "blank.png")},
          {"lines", relative(level, "lines.png")},
          {"thumb", relative(level, "thumb.png")},
          {"stencils", std::move(stencils)}};
}

std::vector<std::string> buildAll(const std::filesystem::path& sourceDir,
                                  const std::filesystem::path& contentDir) {
  std::vector<std::string> errors;
  const std::filesystem::path manifest = contentDir / "levels" / "levels.json";
  std::error_code ec;
  // A failed build must not leave the previous manifest looking current.
  std::filesystem::remove(manifest, ec);

  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir, ec)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  if (ec) return {sourceDir.string() + ": cannot be listed: " + ec.message()};
  if (folders.empty()) return {sourceDir.string() + ": holds no level folders"};
  std::sort(folders.begin(), folders.end());

  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  for (const std::filesystem::path& folder : folders) {
    try {
      const LevelSource level = readLevel(folder);
      const RenderedLevel rendered = renderLevel(level);
      checkLevel(level, rendered);
      writeLevel(level, rendered, contentDir);
      levels.push_back(manifestEntry(level, rendered, int(levels.size())));
    } catch (const LevelError& e) {
      errors.push_back(e.what());
    }
  }
  if (!errors.empty()) return errors;

  std::ofstream out(manifest);
  out << nlohmann::ordered_json{{"levels", std::move(levels)}}.dump(1) << "\n";
  if (!out) errors.push_back(manifest.string() + ": cannot be written");
  return errors;
}

}  // namespace levelbuild
