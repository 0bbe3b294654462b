/*
 * Runs the build from source folders to game content: PNG images for each level, a manifest and a
 * scene part. buildAll takes each folder through reading, rendering, checking and writing, and
 * collects the LevelErrors so that one run reports every bad folder. The two JSON files are
 * written only after all folders have passed. Images, manifest and scene refer to each other by
 * file name and stencil number, so the helpers that form those names are shared by all three.
 */
#include <algorithm>
#include <fstream>
#include <system_error>

#include <png.h>

#include "LevelBuild.h"

namespace levelbuild {

// Uses libpng's simplified interface, which needs a zeroed struct with its version set. A row
// stride of 0 means tightly packed rows, so image.rgba must hold width * height * 4 bytes.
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

// Reads in two steps, so the size in the header is known and checked before the pixel buffer is
// allocated.
Image readPng(const std::filesystem::path& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    throw LevelError(file.string() + ": cannot be read as PNG: " + png.message);
  }
  // The header's size first: a damaged or hostile file can claim gigapixels.
  if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide ||
      png.height > kMaxImageSide) {
    // A successful begin leaves libpng holding memory and the open file, so leaving before the
    // read is finished must release them.
    png_image_free(&png);
    throw LevelError(file.string() + ": is " + std::to_string(png.width) + " x " +
                     std::to_string(png.height) + " pixels; a level image may be at most " +
                     std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide));
  }
  // Asking for RGBA makes libpng convert grey, palette and RGB files too, so the result has four
  // bytes per pixel whatever the file holds.
  png.format = PNG_FORMAT_RGBA;
  Image image(int(png.width), int(png.height));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    // The message lives inside png, so it is copied before that struct is released.
    const std::string why = png.message;
    png_image_free(&png);
    throw LevelError(file.string() + ": cannot be read as PNG: " + why);
  }
  return image;
}

namespace {

// Gives a path relative to the content folder, always with forward slashes, such as
// levels/cat/mask0.png for folder cat. It must match the place where writeLevel puts the file.
std::string relative(const LevelSource& level, const std::string& file) {
  return "levels/" + level.folder + "/" + file;
}

std::string maskFile(std::size_t k) {
  return "mask" + std::to_string(k) + ".png";
}

std::string edgeFile(std::size_t k) {
  return "edge" + std::to_string(k) + ".png";
}

}  // namespace

// Replaces the level's whole output folder, so nothing else kept there survives. A write that
// fails throws, leaving the files written before it in place.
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
  for (std::size_t k = 0; k < rendered.edges.size(); ++k) {
    writePng(rendered.edges[k], dir / edgeFile(k));
  }
  // The game paints these two; a texture is shared by everything that names
  // its file, so they cannot be blank.png itself.
  writePng(rendered.blank, dir / "picture.png");
  writePng(rendered.blank, dir / "pulse.png");
}

// The rendered level must hold an openPixels value for each stencil, in the same order.
// ordered_json keeps the keys in the order they are inserted.
nlohmann::ordered_json manifestEntry(const LevelSource& level, const RenderedLevel& rendered,
                                     int index) {
  nlohmann::ordered_json stencils = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < level.stencils.size(); ++k) {
    nlohmann::ordered_json palette = nlohmann::ordered_json::array();
    for (const Swatch& swatch : level.stencils[k].palette) {
      nlohmann::ordered_json entry = {{"colour", swatch.colour}};
      // A colour without a price gets no price key at all.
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

namespace {

// Swatches stand in a grid of three columns beside the picture; the clear
// swatch takes the slot after the last colour.
constexpr int kPaletteColumns = 3;
constexpr double kSwatchRowStep = 0.9;
constexpr double kSwatchColumnStep = 0.95;

// Rows step along negative x and columns along negative z. Slot 4 is row 1, column 1, which gives
// -0.9, 0, -0.95.
nlohmann::ordered_json swatchPosition(int slot) {
  const int row = slot / kPaletteColumns;
  const int column = slot % kPaletteColumns;
  return nlohmann::ordered_json::array({-row * kSwatchRowStep, 0, -column * kSwatchColumnStep});
}

// Priced colours use the LockedSwatch template and carry their price in UnlockingColor; the others
// use Swatch. After the loop slot equals the number of colours, so with five colours the clear
// swatch takes slot 5, at row 1, column 2. The number k goes into the name by which sceneLevels
// refers to this palette.
nlohmann::ordered_json palette(const StencilSource& stencil, std::size_t k) {
  nlohmann::ordered_json swatches = nlohmann::ordered_json::array();
  int slot = 0;
  for (const Swatch& swatch : stencil.palette) {
    nlohmann::ordered_json set = {
        {"MeshRenderer", {{"material", {{"shader", "Default"}, {"colour", swatch.colour}}}}}};
    if (swatch.price > 0) set["UnlockingColor"] = {{"Price", swatch.price}};
    swatches.push_back({{"template", swatch.price > 0 ? "LockedSwatch" : "Swatch"},
                        {"name", "Colour " + std::to_string(slot)},
                        {"position", swatchPosition(slot)},
                        {"set", {{".", std::move(set)}}}});
    ++slot;
  }
  swatches.push_back(
      {{"template", "ClearSwatch"}, {"name", "Clear"}, {"position", swatchPosition(slot)}});
  return {{"template", "Palette"},
          {"name", "Palette " + std::to_string(k)},
          {"children", std::move(swatches)}};
}

}  // namespace

// Builds one inactive PlayLevel object per level under a Levels root, together with the picture
// materials they name. Objects are referred to by path, such as ./Уровень 0/Stencil 1, so a name
// changed where the object is made must change in the reference too. The position in levels
// becomes the number in the name and has to agree with the manifest's index.
nlohmann::ordered_json sceneLevels(const std::vector<LevelSource>& levels) {
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  nlohmann::ordered_json levelRefs = nlohmann::ordered_json::array();
  nlohmann::ordered_json materials = nlohmann::ordered_json::object();
  // Three levels give 2. The same value goes into each level's Victory object and into
  // NextLevelButton on the root.
  const int lastIndex = static_cast<int>(levels.size()) - 1;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelSource& level = levels[i];
    // The chooser and the locked look read the index from this name.
    const std::string name = "Уровень " + std::to_string(i);
    const std::string self = "./" + name + "/";
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    nlohmann::ordered_json cards = nlohmann::ordered_json::array();
    nlohmann::ordered_json palettes = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < level.stencils.size(); ++k) {
      const std::string card = "Stencil " + std::to_string(k);
      children.push_back(
          {{"template", "StencilCard"},
           {"name", card},
           {"set",
            {{".", {{"SpriteRenderer", {{"sprite", relative(level, maskFile(k))}}}}},
             {"Edge", {{"SpriteRenderer", {{"sprite", relative(level, edgeFile(k))}}}}}}}});
      children.push_back(palette(level.stencils[k], k));
      // Cards and palettes grow together, so entry k of both lists belongs to stencil k.
      cards.push_back(self + card);
      palettes.push_back(self + "Palette " + std::to_string(k));
    }
    // Named, so the chooser's template card can show the first level.
    const std::string pictureMaterial = "LevelPicture" + std::to_string(i);
    materials[pictureMaterial] = {
        {"shader", "Unlit"},
        {"textures",
         {{"_MainTex", relative(level, "thumb.png")}, {"_LineTex", relative(level, "lines.png")}}}};
    // Drawing and Pulse both name picture.png and so share one texture, while WhiteTexture names
    // the separate blank.png, which keeps the unpainted picture apart from the painted one.
    nlohmann::ordered_json set = {
        {"Drawing",
         {{"SpriteRenderer", {{"sprite", relative(level, "picture.png")}}},
          {"AutoPaintMe", {{"WhiteTexture", relative(level, "blank.png")}}},
          {"StencilManager",
           {{"AllStencil", std::move(cards)}, {"Palitra", std::move(palettes)}}}}},
        {"Pulse",
         {{"SpriteRenderer", {{"sprite", relative(level, "pulse.png")}}},
          {"PicturePulsation", {{"Picture", relative(level, "picture.png")}}}}},
        {"Line", {{"SpriteRenderer", {{"sprite", relative(level, "lines.png")}}}}},
        {"холст/Cube.001", {{"MeshRenderer", {{"material", pictureMaterial}}}}},
        {"Victory", {{"ActivatingVictoryMusic", {{"GeneralMaxLevel", lastIndex}}}}}};
    objects.push_back({{"template", "PlayLevel"},
                       {"name", name},
                       {"active", false},
                       {"children", std::move(children)},
                       {"set", std::move(set)}});
    levelRefs.push_back("./" + name);
  }
  // nlohmann makes a braced list an object only if each element is a pair that starts with a
  // string. So each component becomes an object, and the list around the two becomes an array.
  nlohmann::ordered_json root = {{"name", "Levels"},
                                 {"components",
                                  {{{"type", "UniversalLevel"}, {"Levels", std::move(levelRefs)}},
                                   {{"type", "NextLevelButton"}, {"GeneralMaxLevel", lastIndex}}}},
                                 {"children", std::move(objects)}};
  return {{"materials", std::move(materials)}, {"templates", {{"Levels", std::move(root)}}}};
}

namespace {

// True when inner is outer or lies inside it, after resolving both.
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  std::error_code ec;
  // The weak form also accepts a path whose last parts do not exist yet, as with an output folder
  // before the first build.
  const std::filesystem::path a = std::filesystem::weakly_canonical(inner, ec);
  const std::filesystem::path b = std::filesystem::weakly_canonical(outer, ec);
  auto ai = a.begin();
  // Compares whole path components, not text, so /a/levels2 does not count as inside /a/levels.
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

}  // namespace

// Returns the error messages, and an empty list means success. Only LevelError is caught for each
// folder; other exceptions pass on to the caller.
std::vector<std::string> buildAll(const std::filesystem::path& sourceDir,
                                  const std::filesystem::path& contentDir) {
  std::vector<std::string> errors;
  const std::filesystem::path manifest = contentDir / "levels" / "levels.json";
  const std::filesystem::path scenePart = contentDir / "levels" / "levels.scene.json";
  std::error_code ec;
  // Each level's output folder is emptied before it is written: an output
  // that holds the sources would delete them.
  if (within(sourceDir, contentDir) || within(contentDir, sourceDir)) {
    return {contentDir.string() + ": the output folder must lie outside the level sources " +
            sourceDir.string() + ", and they outside it"};
  }
  // A failed build must not leave the previous manifest looking current.
  std::filesystem::remove(manifest, ec);
  std::filesystem::remove(scenePart, ec);

  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir, ec)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  // A folder that cannot be opened makes the loop run zero times, so this test must come before
  // the one for an empty list to give the real cause.
  if (ec) return {sourceDir.string() + ": cannot be listed: " + ec.message()};
  if (folders.empty()) return {sourceDir.string() + ": holds no level folders"};
  // Directory order is unspecified, and the sorted order decides the level numbers. Names compare
  // as text, so 10 comes before 2 unless the numbers are padded with zeros.
  std::sort(folders.begin(), folders.end());

  nlohmann::ordered_json levels = nlohmann::ordered_json::array();
  std::vector<LevelSource> sources;
  for (const std::filesystem::path& folder : folders) {
    try {
      LevelSource level = readLevel(folder);
      RenderedLevel rendered = renderLevel(level);
      checkLevel(level, rendered);
      // Writing comes last, so a level that throws while being read, rendered or checked leaves
      // its earlier output folder untouched.
      writeLevel(level, rendered, contentDir);
      // The index is the count before this entry is added. The source is added in the same pass,
      // so manifest and scene number the levels alike.
      levels.push_back(manifestEntry(level, rendered, int(levels.size())));
      sources.push_back(std::move(level));
    } catch (const LevelError& e) {
      errors.push_back(e.what());
    }
  }
  // One bad level is enough to stop here, with both JSON files still removed, though the images of
  // good levels have been written.
  if (!errors.empty()) return errors;

  std::ofstream part(scenePart);
  part << sceneLevels(sources).dump(1) << "\n";
  // A stream that failed to open ignores the output and stays failed, so this test covers opening
  // as well.
  if (!part) errors.push_back(scenePart.string() + ": cannot be written");

  std::ofstream out(manifest);
  out << nlohmann::ordered_json{{"levels", std::move(levels)}}.dump(1) << "\n";
  if (!out) errors.push_back(manifest.string() + ": cannot be written");
  return errors;
}

}  // namespace levelbuild
