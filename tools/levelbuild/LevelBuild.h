// The level content build: reads a level folder (an SVG drawing with named
// groups and a level.json), renders the textures the game loads and checks
// that the picture can be finished.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <memory>
#include <nlohmann/json.hpp>

typedef struct _cairo_surface cairo_surface_t;

namespace levelbuild {

// The rectangle in which the game counts open and white pixels, in texture
// coordinates (y upward, (0, 0) the lower-left pixel).
inline constexpr int kPaintX = 23;
inline constexpr int kPaintY = 0;
inline constexpr int kPaintWidth = 489;
inline constexpr int kPaintHeight = 384;

// Each stencil opens this share of the sheet inside the paint area at least
// and at most: a sliver is a chore to roll, and a card that opens nearly
// everything leaves nothing to choose.
inline constexpr double kMinOpenShare = 0.02;
inline constexpr double kMaxOpenShare = 0.70;
// Paper this close to a line pixel lies in the under-line band: two stencils
// may both open it (the front shape grows under its outline), and where none
// opens it the build inks it, so the line grows over it.
inline constexpr float kLineBand = 4.f;
// Two pots of one palette differ at least this much (CIE76 in CIELAB), so a
// child can tell them apart.
inline constexpr double kMinColourDistance = 10;
// The pots stand on the tray (material "Tray" in content/scene/play.json),
// each in a white rim ("SwatchRim" in content/scene/level.json); a pot must
// stand out from both. That also keeps out white paint, which the game reads
// as paper still to colour.
inline constexpr const char* kTrayColour = "#fffaf3";
inline constexpr const char* kRimColour = "#ffffff";
inline constexpr double kMinTrayDistance = 15;
inline constexpr int kMinPaletteColours = 5;
inline constexpr int kMaxPaletteColours = 8;
// The largest side of an image read from a level source.
inline constexpr unsigned kMaxImageSide = 8192;
// A stencil is open only where its shapes cover a pixel at least this much
// (of 255): the anti-aliased rim of a shape stays covered, so no open pixel
// sits on a half-painted edge.
inline constexpr int kOpenCoverage = 250;
// A pixel belongs to the sheet where the sheet shapes cover at least half.
inline constexpr int kSheetCoverage = 128;
// Line art at least this strong (of 255) hides the paper under it, so no
// stencil opens such a pixel: a child could never see that it is still white.
inline constexpr int kLineHides = 128;

// Whether the roller's ribbon can colour pixel (x, y) (texture coordinates, y
// upward) of a picture of this size. A ribbon piece covers the block between
// its corners without its last row and column, so the texture's last column
// and top row never take its paint.
inline bool rollerReaches(int x, int y, int width, int height) {
  return x >= 0 && y >= 0 && x < width - 1 && y < height - 1;
}

// A colour in CIELAB (D65 white), from "#rrggbb" read as sRGB.
struct Lab {
  double L = 0, a = 0, b = 0;
};
Lab labOf(const std::string& hex);
// CIE76: the straight distance in CIELAB.
double deltaE(const Lab& p, const Lab& q);

// Distance of every pixel to the nearest target pixel (two-pass chamfer,
// capped at 64), for an image of the given size in row order.
std::vector<float> distanceTo(const std::vector<bool>& targets, int width, int height);

// Straight (not premultiplied) RGBA, 8 bits per channel, rows top first as in
// a PNG file.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(std::size_t(w) * h * 4, 0) {}
  std::uint8_t* at(int x, int row) { return &rgba[(std::size_t(row) * width + x) * 4]; }
  const std::uint8_t* at(int x, int row) const { return &rgba[(std::size_t(row) * width + x) * 4]; }
  std::uint8_t alpha(int x, int row) const { return at(x, row)[3]; }
};

struct Swatch {
  std::string colour;  // "#rrggbb", lower case
  int price = 0;       // diamonds; 0 for a colour that is free
};

struct StencilSource {
  std::string name;
  std::string group;                // id of the SVG group holding the open area, or
  std::filesystem::path maskImage;  // a PNG whose opaque part is the open area
  std::vector<Swatch> palette;
};

struct LevelSource {
  std::string folder;  // folder name; folders sort the level order
  std::filesystem::path dir;
  std::filesystem::path svg;
  std::string name;
  std::vector<StencilSource> stencils;
};

struct RenderedLevel {
  Image blank;
  Image lines;
  Image thumb;
  std::vector<Image> masks;
  std::vector<Image> edges;     // per stencil, the outline drawn over its card
  std::vector<int> openPixels;  // per stencil, open pixels inside the paint area
  // Per pixel (rows top first), the distance to the line art as drawn, before
  // the build inked the slivers beside it: what the under-line band is
  // measured from.
  std::vector<float> toLine;
};

// Bad content. The message is one line naming the level, and the stencil when
// there is one.
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads <dir>/level.json and finds <dir>/picture.svg.
LevelSource readLevel(const std::filesystem::path& dir);
RenderedLevel renderLevel(const LevelSource& level);
// Throws LevelError for the first fault found.
void checkLevel(const LevelSource& level, const RenderedLevel& rendered);

// Writes blank.png, lines.png, mask<K>.png, edge<K>.png and thumb.png into
// <contentDir>/levels/<folder>/, and picture.png and pulse.png, copies of the
// blank that the game paints (each painted texture needs its own file).
void writeLevel(const LevelSource& level, const RenderedLevel& rendered,
                const std::filesystem::path& contentDir);
// The level's entry of levels.json; paths relative to the content directory.
nlohmann::ordered_json manifestEntry(const LevelSource& level, const RenderedLevel& rendered,
                                     int index);

// The game scene's part for all levels, in the scene file format: the
// "Levels" template, one play level per entry built from the templates the
// game scene defines (content/scene/level.json). Paths relative to the
// content directory.
nlohmann::ordered_json sceneLevels(const std::vector<LevelSource>& levels);

void writePng(const Image& image, const std::filesystem::path& file);
Image readPng(const std::filesystem::path& file);

// A cairo image surface, freed with its owner (cairo's header stays with
// the sources that draw).
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const;
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
// A premultiplied ARGB surface as straight RGBA; clear pixels get the line
// ink, so that filtering never pulls a light fringe into the lines.
Image straightColour(cairo_surface_t* s);

// Builds every level folder under sourceDir in name order and writes
// <contentDir>/levels/levels.json and levels.scene.json once all of them pass. Returns one message
// per failed level; the manifest is written only when the list is empty.
std::vector<std::string> buildAll(const std::filesystem::path& sourceDir,
                                  const std::filesystem::path& contentDir);

}  // namespace levelbuild
