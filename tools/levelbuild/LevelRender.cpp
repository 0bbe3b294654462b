#include <algorithm>
#include <cmath>
#include <memory>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "LevelBuild.h"

namespace levelbuild {
namespace {

// Paper of the stencil cards, warm and a little off-white.
constexpr float kPaper[3] = {247.f, 241.f, 228.f};
// Stripes that tint the card, so covered paper never passes for the white
// sheet beside it.
constexpr float kStripe[3] = {208.f, 206.f, 236.f};
constexpr int kStripePeriod = 18;
constexpr int kStripeWidth = 7;
// The outline round the open area, on the card's side of the cut.
constexpr std::uint8_t kEdge[3] = {90, 78, 124};
constexpr float kEdgeWidth = 3.f;
// Ink under fully transparent line pixels, so that filtering never pulls a
// light fringe into the lines.
constexpr std::uint8_t kInk[3] = {38, 30, 28};

struct HandleDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

Handle openSvg(const LevelSource& level) {
  GError* error = nullptr;
  Handle handle(rsvg_handle_new_from_file(level.svg.c_str(), &error));
  if (!handle) {
    std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw LevelError(level.svg.string() + ": cannot be read as SVG: " + why);
  }
  return handle;
}

// Renders one group into a premultiplied ARGB surface the size of the picture.
Surface renderGroup(RsvgHandle* handle, const LevelSource& level, const std::string& group,
                    int width, int height) {
  const std::string id = "#" + group;
  if (!rsvg_handle_has_sub(handle, id.c_str())) {
    throw LevelError(level.svg.string() + ": no group with id=\"" + group + "\"");
  }
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(surface.get());
  RsvgRectangle viewport{0, 0, double(width), double(height)};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_layer(handle, cr, id.c_str(), &viewport, &error);
  cairo_destroy(cr);
  if (!ok) {
    std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw LevelError(level.svg.string() + ": group \"" + group + "\" cannot be drawn: " + why);
  }
  cairo_surface_flush(surface.get());
  return surface;
}

std::uint32_t pixelAt(cairo_surface_t* s, int x, int row) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(data + std::size_t(row) * stride)[x];
}

std::vector<std::uint8_t> coverage(cairo_surface_t* s, int width, int height) {
  std::vector<std::uint8_t> out(std::size_t(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) out[std::size_t(row) * width + x] = pixelAt(s, x, row) >> 24;
  }
  return out;
}

// Cheap repeatable noise in [-1, 1], so every build writes the same cards.
float hashNoise(int x, int y) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffff) / 32767.5f - 1.f;
}

float smoothNoise(float x, float y) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = hashNoise(x0, y0) + (hashNoise(x0 + 1, y0) - hashNoise(x0, y0)) * sx;
  const float bottom =
      hashNoise(x0, y0 + 1) + (hashNoise(x0 + 1, y0 + 1) - hashNoise(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Opaque paper where covered, a soft shadow along the cut edge, and alpha 0
// with paper colour where open: only 0 and 255 ever appear in the alpha.
Image paperCard(const std::vector<bool>& open, int width, int height) {
  Image card(width, height);
  const std::vector<float> dist = distanceTo(open, width, height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(row) * width + x;
      std::uint8_t* out = card.at(x, row);
      if (open[i]) {
        out[0] = std::uint8_t(kPaper[0]), out[1] = std::uint8_t(kPaper[1]);
        out[2] = std::uint8_t(kPaper[2]), out[3] = 0;
        continue;
      }
      const int border = std::min(std::min(x, width - 1 - x), std::min(row, height - 1 - row));
      // Diagonal stripes with soft sides, so they do not shimmer when filtered.
      const int phase = (x + row) % kStripePeriod;
      const float stripe =
          std::clamp(std::min(float(phase) + 1.f, float(kStripeWidth - phase)), 0.f, 1.f);
      float base[3];
      for (int c = 0; c < 3; ++c) base[c] = kPaper[c] + (kStripe[c] - kPaper[c]) * stripe;
      float shade = 34.f * std::exp(-(dist[i] - 1.f) / 1.8f) + 14.f * std::exp(-border / 2.5f);
      shade -= 2.2f * hashNoise(x, row) + 3.f * smoothNoise(x / 7.f, row / 3.f);
      constexpr float kTint[3] = {0.85f, 1.f, 1.25f};  // shadows of warm paper go brown
      for (int c = 0; c < 3; ++c) {
        out[c] = std::uint8_t(std::clamp(base[c] - shade * kTint[c], 0.f, 255.f) + 0.5f);
      }
      out[3] = 255;
    }
  }
  return card;
}

// A dark band over the covered pixels next to the open ones, drawn above the
// card so that paint laid on the card never hides where the opening is.
// Open pixels stay clear, so the band never hides paper still to colour.
Image edgeOf(const std::vector<bool>& open, int width, int height) {
  Image edge(width, height);
  const std::vector<float> dist = distanceTo(open, width, height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(row) * width + x;
      std::uint8_t* out = edge.at(x, row);
      out[0] = kEdge[0], out[1] = kEdge[1], out[2] = kEdge[2];
      const float a = open[i] ? 0.f : std::clamp(kEdgeWidth + 0.5f - dist[i], 0.f, 1.f);
      out[3] = std::uint8_t(a * 255.f + 0.5f);
    }
  }
  return edge;
}

// paintable is empty for a mask of the wrong size, which the check reports.
Image maskFromCoverage(const std::vector<std::uint8_t>& cov, const std::vector<bool>& paintable,
                       int width, int height, std::vector<bool>* openOut) {
  std::vector<bool> open(cov.size());
  const bool sized = paintable.size() == cov.size();
  for (std::size_t i = 0; i < cov.size(); ++i) {
    open[i] = cov[i] >= kOpenCoverage && (!sized || paintable[i]);
  }
  Image card = paperCard(open, width, height);
  *openOut = std::move(open);
  return card;
}

int countOpenInPaintArea(const Image& mask) {
  int count = 0;
  for (int y = kPaintY; y < kPaintY + kPaintHeight; ++y) {
    const int row = mask.height - 1 - y;
    if (row < 0 || row >= mask.height) continue;
    for (int x = kPaintX; x < std::min(mask.width, kPaintX + kPaintWidth); ++x) {
      if (mask.alpha(x, row) == 0) ++count;
    }
  }
  return count;
}

// Half size, averaged in premultiplied form so transparent pixels do not darken edges.
Image halfSize(const Image& image) {
  Image out(image.width / 2, image.height / 2);
  for (int row = 0; row < out.height; ++row) {
    for (int x = 0; x < out.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::uint8_t* p = image.at(2 * x + dx, 2 * row + dy);
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * float(p[3]);
          sum[3] += p[3];
        }
      }
      std::uint8_t* o = out.at(x, row);
      for (int c = 0; c < 3; ++c) o[c] = sum[3] > 0 ? std::uint8_t(sum[c] / sum[3] + 0.5f) : 255;
      o[3] = std::uint8_t(sum[3] / 4 + 0.5f);
    }
  }
  return out;
}

bool inPaintArea(int x, int y) {
  return x >= kPaintX && x < kPaintX + kPaintWidth && y >= kPaintY && y < kPaintY + kPaintHeight;
}

// Paper that no stencil opens would stay white beside the lines for good (a
// rim along the border, slivers where two openings meet at a line): close to
// the line art it takes the ink, so the line grows over it; paper the roller
// cannot reach or the count leaves out, away from the lines, leaves the sheet.
void closeUnpaintablePaper(RenderedLevel& out) {
  const int width = out.blank.width, height = out.blank.height;
  if (out.lines.width != width || out.lines.height != height) return;
  std::vector<bool> line(std::size_t(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      line[std::size_t(row) * width + x] = out.lines.alpha(x, row) >= kLineHides;
    }
  }
  out.toLine = distanceTo(line, width, height);
  const std::vector<float>& toLine = out.toLine;
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(row) * width + x;
      if (line[i] || out.blank.alpha(x, row) == 0) continue;
      // Counted and within the roller's reach.
      const bool inside = inPaintArea(x, y) && rollerReaches(x, y, width, height);
      bool open = false;
      for (const Image& m : out.masks) {
        if (m.width == width && m.height == height && m.alpha(x, row) == 0) open = true;
      }
      if (inside && open) continue;
      if (toLine[i] <= kLineBand) {
        std::uint8_t* p = out.lines.at(x, row);
        p[0] = kInk[0], p[1] = kInk[1], p[2] = kInk[2], p[3] = 255;
      } else if (!inside) {
        out.blank.at(x, row)[3] = 0;
      }
    }
  }
}

}  // namespace

void SurfaceDeleter::operator()(cairo_surface_t* s) const {
  cairo_surface_destroy(s);
}

Image straightColour(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
  Image image(width, height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixelAt(s, x, row);
      const int a = p >> 24;
      std::uint8_t* out = image.at(x, row);
      if (a == 0) {
        out[0] = kInk[0], out[1] = kInk[1], out[2] = kInk[2], out[3] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        const int premul = (p >> (16 - 8 * c)) & 0xff;
        out[c] = std::uint8_t(std::min(255, (premul * 255 + a / 2) / a));
      }
      out[3] = std::uint8_t(a);
    }
  }
  return image;
}

std::vector<float> distanceTo(const std::vector<bool>& targets, int width, int height) {
  constexpr float kFar = 64.f;
  std::vector<float> d(targets.size(), kFar);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (targets[i]) d[i] = 0;
  }
  auto relax = [&](int x, int y, int nx, int ny, float step) {
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
    float& here = d[std::size_t(y) * width + x];
    here = std::min(here, d[std::size_t(ny) * width + nx] + step);
  };
  constexpr float kDiagonal = 1.4142f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      relax(x, y, x - 1, y, 1), relax(x, y, x, y - 1, 1);
      relax(x, y, x - 1, y - 1, kDiagonal), relax(x, y, x + 1, y - 1, kDiagonal);
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    for (int x = width - 1; x >= 0; --x) {
      relax(x, y, x + 1, y, 1), relax(x, y, x, y + 1, 1);
      relax(x, y, x + 1, y + 1, kDiagonal), relax(x, y, x - 1, y + 1, kDiagonal);
    }
  }
  return d;
}

RenderedLevel renderLevel(const LevelSource& level) {
  Handle handle = openSvg(level);
  double w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w < 1 || h < 1) {
    throw LevelError(level.svg.string() + ": the <svg> element needs a width and height in pixels");
  }
  const int width = int(std::lround(w)), height = int(std::lround(h));

  RenderedLevel out;
  {
    Surface sheet = renderGroup(handle.get(), level, "sheet", width, height);
    const std::vector<std::uint8_t> cov = coverage(sheet.get(), width, height);
    out.blank = Image(width, height);
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = out.blank.at(x, row);
        p[0] = p[1] = p[2] = 255;
        p[3] = cov[std::size_t(row) * width + x] >= kSheetCoverage ? 255 : 0;
      }
    }
  }
  {
    Surface lines = renderGroup(handle.get(), level, "lines", width, height);
    out.lines = straightColour(lines.get());
  }
  // What a stencil may open: its shapes say where, but never a pixel the
  // roller cannot colour or the line art hides.
  std::vector<bool> canPaint(std::size_t(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      canPaint[std::size_t(row) * width + x] =
          rollerReaches(x, height - 1 - row, width, height) && out.lines.alpha(x, row) < kLineHides;
    }
  }
  for (const StencilSource& stencil : level.stencils) {
    std::vector<bool> open;
    if (!stencil.group.empty()) {
      Surface s = renderGroup(handle.get(), level, stencil.group, width, height);
      out.masks.push_back(
          maskFromCoverage(coverage(s.get(), width, height), canPaint, width, height, &open));
    } else {
      const Image painted = readPng(stencil.maskImage);
      std::vector<std::uint8_t> cov(std::size_t(painted.width) * painted.height);
      for (std::size_t i = 0; i < cov.size(); ++i) cov[i] = painted.rgba[i * 4 + 3];
      const std::vector<bool> none;
      out.masks.push_back(maskFromCoverage(cov, cov.size() == canPaint.size() ? canPaint : none,
                                           painted.width, painted.height, &open));
    }
    out.openPixels.push_back(countOpenInPaintArea(out.masks.back()));
    out.edges.push_back(edgeOf(open, out.masks.back().width, out.masks.back().height));
  }

  closeUnpaintablePaper(out);

  // The chooser's picture: the line art on the white sheet.
  Image full(width, height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = full.at(x, row);
      const std::uint8_t* l = out.lines.at(x, row);
      const float t = l[3] / 255.f;
      for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(255 + (l[c] - 255) * t + 0.5f);
      p[3] = out.blank.alpha(x, row);
    }
  }
  out.thumb = halfSize(full);
  return out;
}

}  // namespace levelbuild
