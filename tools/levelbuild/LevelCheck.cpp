/*
 * Decides whether a rendered level can be finished and its paints told apart, and holds the colour
 * maths for the second question. checkLevel walks the masks against the sheet and the lines, then
 * judges each stencil's share, the overlap of pairs and the paper left over, and ends with the
 * palettes. Pixel faults are gathered over a whole pass before one LevelError reports their number
 * and extent, so the first kind of fault found ends the check. The order matters: later passes
 * index every mask with the picture's size, which the first pass has confirmed. Images store rows
 * top first while messages use texture coordinates, hence y = height - 1 - row throughout.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LevelBuild.h"

namespace levelbuild {
namespace {

// The upper bounds are exclusive: x runs from 23 to 511 and y from 0 to 383.
bool inPaintArea(int x, int y) {
  return x >= kPaintX && x < kPaintX + kPaintWidth && y >= kPaintY && y < kPaintY + kPaintHeight;
}

std::string paintAreaText() {
  return "x " + std::to_string(kPaintX) + " to " + std::to_string(kPaintX + kPaintWidth - 1) +
         ", y " + std::to_string(kPaintY) + " to " + std::to_string(kPaintY + kPaintHeight - 1);
}

// Pixels found by a test, with where they lie, in texture coordinates.
struct Finding {
  // While count is 0 the box means nothing, so callers test count before they ask for where().
  int count = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;

  void add(int x, int y) {
    // The first pixel sets all four bounds; widening from the initial zeros would stretch every
    // box to the origin.
    if (count++ == 0) {
      minX = maxX = x, minY = maxY = y;
      return;
    }
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  std::string where() const {
    return "x " + std::to_string(minX) + " to " + std::to_string(maxX) + ", y " +
           std::to_string(minY) + " to " + std::to_string(maxY);
  }
};

// rounding -1 cuts down and +1 rounds up, so that a share beside a limit it
// misses never reads as the limit itself; 0 rounds to the nearest.
std::string percent(double share, int rounding = 0) {
  // Works in tenths of a percent. A share of 0.0196 gives 19.6 tenths: cut down it reads 1.9 %,
  // while rounding to nearest would print 2.0 %, the very limit it misses.
  double tenths = 1000.0 * share;
  tenths = rounding < 0   ? std::floor(tenths)
           : rounding > 0 ? std::ceil(tenths)
                          : std::round(tenths);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", tenths / 10);
  return text;
}

// Cut, not rounded, so a value just under a limit never reads as the limit.
std::string oneDecimal(double value) {
  // For 14.97 the floor of 149.7 gives 14.9, where the format alone would print 15.0.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::floor(value * 10) / 10);
  return text;
}

// Counts stencils from 0. The index comes from the rendered masks, so these must stand in the same
// order as level.stencils and not outnumber them.
std::string stencilText(const LevelSource& level, std::size_t k) {
  return "stencil " + std::to_string(k) + " '" + level.stencils[k].name + "'";
}

// Undoes the sRGB curve, since the XYZ matrix in labOf needs linear light from 0 to 1. Channel 128
// becomes about 0.216, not 0.5.
double srgbToLinear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Compares colours only within one stencil's palette, so two stencils may share a colour.
void checkPalettes(const LevelSource& level) {
  const std::string levelName = "level '" + level.folder + "'";
  const Lab tray = labOf(kTrayColour), rim = labOf(kRimColour);
  for (std::size_t k = 0; k < level.stencils.size(); ++k) {
    const std::vector<Swatch>& palette = level.stencils[k].palette;
    const std::string where = levelName + ", " + stencilText(level, k) + ": ";
    std::vector<Lab> labs;
    for (const Swatch& swatch : palette) labs.push_back(labOf(swatch.colour));
    for (std::size_t i = 0; i < palette.size(); ++i) {
      const struct {
        const Lab& lab;
        const char* colour;
        const char* what;
      } backs[] = {{tray, kTrayColour, "the tray the pots stand on"},
                   {rim, kRimColour, "the white rim round each pot"}};
      for (const auto& back : backs) {
        const double d = deltaE(labs[i], back.lab);
        if (d < kMinTrayDistance) {
          throw LevelError(where + "colour " + std::to_string(i) + " " + palette[i].colour +
                           " is only dE " + oneDecimal(d) + " from " + back.what + " (" +
                           back.colour + "); a pot needs at least " + oneDecimal(kMinTrayDistance) +
                           " to be seen");
        }
      }
      // Starting at i + 1 visits each pair once and never sets a colour against itself, which
      // would fail with distance 0.
      for (std::size_t j = i + 1; j < palette.size(); ++j) {
        const double d = deltaE(labs[i], labs[j]);
        if (d < kMinColourDistance) {
          throw LevelError(where + "colours " + std::to_string(i) + " " + palette[i].colour +
                           " and " + std::to_string(j) + " " + palette[j].colour + " are only dE " +
                           oneDecimal(d) + " apart; two pots need at least " +
                           oneDecimal(kMinColourDistance) + " to be told apart");
        }
      }
    }
  }
}

}  // namespace

// Expects the "#rrggbb" form and does not check it: "#fffaf3" is cut into ff, fa and f3, giving
// 255, 250 and 243. Text that is too short or does not start a pair with a hex digit makes substr
// or stoi throw a standard exception, not a LevelError.
Lab labOf(const std::string& hex) {
  const double r = srgbToLinear(std::stoi(hex.substr(1, 2), nullptr, 16));
  const double g = srgbToLinear(std::stoi(hex.substr(3, 2), nullptr, 16));
  const double b = srgbToLinear(std::stoi(hex.substr(5, 2), nullptr, 16));
  // sRGB to XYZ, relative to the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  // No division here because the white's Y is 1: the three factors add up to 1.
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) {
    // Below kEpsilon a straight line replaces the cube root, which is too steep near black. Both
    // give 6/29 at the join, and t = 0 gives 16/116, so black comes out at L = 0.
    constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
  };
  const double fx = f(x), fy = f(y), fz = f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double deltaE(const Lab& p, const Lab& q) {
  return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

void checkLevel(const LevelSource& level, const RenderedLevel& rendered) {
  const std::string levelName = "level '" + level.folder + "'";
  const Image& blank = rendered.blank;
  const int width = blank.width, height = blank.height;
  // With the present constants the picture must be at least 512 x 384 (23 + 489 by 0 + 384); a
  // larger one passes.
  if (width < kPaintX + kPaintWidth || height < kPaintY + kPaintHeight) {
    throw LevelError(levelName + ": the picture is " + std::to_string(width) + " x " +
                     std::to_string(height) + " and does not hold the paint area (" +
                     paintAreaText() + ")");
  }
  auto isSheet = [&](int x, int row) { return blank.alpha(x, row) != 0; };
  const Image& lines = rendered.lines;
  // Keeps underLine from reading line art of another size out of range. The toLine test further
  // down then rejects such a level.
  const bool hasLines = lines.width == width && lines.height == height;
  auto underLine = [&](int x, int row) { return hasLines && lines.alpha(x, row) >= kLineHides; };

  // Kept beyond the mask loop, because the share messages below also say where a stencil opens.
  std::vector<Finding> opened(rendered.masks.size());
  for (std::size_t k = 0; k < rendered.masks.size(); ++k) {
    const Image& mask = rendered.masks[k];
    const std::string stencilName = levelName + ", " + stencilText(level, k);
    // A mask read from a PNG keeps that file's own size, so this must come before the loop below
    // reads it at the picture's size.
    if (mask.width != width || mask.height != height) {
      throw LevelError(stencilName + ": the mask is " + std::to_string(mask.width) + " x " +
                       std::to_string(mask.height) + " but the picture is " +
                       std::to_string(width) + " x " + std::to_string(height));
    }
    // One pixel may land in several of these; the order of the throws below decides which fault is
    // named.
    Finding outsidePaint, outsideSheet, underLines, unreachable;
    for (int row = 0; row < height; ++row) {
      const int y = height - 1 - row;
      for (int x = 0; x < width; ++x) {
        // Alpha 0 marks an open pixel; the card itself is opaque.
        if (mask.alpha(x, row) != 0) continue;
        opened[k].add(x, y);
        if (!inPaintArea(x, y)) outsidePaint.add(x, y);
        if (!isSheet(x, row)) outsideSheet.add(x, y);
        if (underLine(x, row)) underLines.add(x, y);
        // The paint area does not rule this out: in a picture 512 wide, column 511 is inside the
        // area, yet the roller stops at 510.
        if (!rollerReaches(x, y, width, height)) unreachable.add(x, y);
      }
    }
    if (outsidePaint.count > 0) {
      throw LevelError(stencilName + ": " + std::to_string(outsidePaint.count) +
                       " open pixels lie outside the paint area (" + paintAreaText() + "), at " +
                       outsidePaint.where());
    }
    if (underLines.count > 0) {
      throw LevelError(stencilName + ": " + std::to_string(underLines.count) +
                       " open pixels lie under the line art, where no one can see whether they"
                       " are coloured, at " +
                       underLines.where());
    }
    if (unreachable.count > 0) {
      throw LevelError(stencilName + ": " + std::to_string(unreachable.count) +
                       " open pixels lie in the picture's last column or top row, which the"
                       " roller never reaches, at " +
                       unreachable.where());
    }
    if (outsideSheet.count > 0) {
      throw LevelError(stencilName + ": " + std::to_string(outsideSheet.count) +
                       " open pixels lie outside the sheet, at " + outsideSheet.where());
    }
  }

  // The band along the lines, where stencils may overlap and paper no
  // stencil opens is inked. It is measured from the lines as drawn: the
  // inked slivers must not widen it; the render keeps that distance.
  const std::vector<float>& toLine = rendered.toLine;
  // The render leaves toLine empty when the line art and sheet differ in size, so inBand must not
  // index it before this test.
  if (toLine.size() != std::size_t(width) * height) {
    throw LevelError("the line art is not the size of the sheet");
  }
  // The limit is inclusive: four straight steps from a line are in the band, while three diagonal
  // ones, about 4.24, are not. Line pixels have distance 0 and count as well.
  auto inBand = [&](int x, int row) { return toLine[std::size_t(row) * width + x] <= kLineBand; };

  // Only sheet inside the paint area counts, to match openPixels. If the sheet fills all 489 x 384
  // = 187776 pixels, a stencil must open at least 3756 of them.
  int sheetPixels = 0;
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      if (inPaintArea(x, height - 1 - row) && isSheet(x, row)) ++sheetPixels;
    }
  }
  for (std::size_t k = 0; k < rendered.masks.size(); ++k) {
    // The 1 avoids dividing by zero on an empty sheet; a stencil there has share 0 and fails the
    // lower limit.
    const double share = double(rendered.openPixels[k]) / std::max(1, sheetPixels);
    // Each limit passes its own rounding, down for too little and up for too much, so the printed
    // share stays on the failing side.
    auto opens = [&](int rounding) {
      return levelName + ", " + stencilText(level, k) + ": opens " +
             std::to_string(rendered.openPixels[k]) + " pixels, " + percent(share, rounding) +
             " of the sheet's " + std::to_string(sheetPixels) +
             (opened[k].count > 0 ? ", at " + opened[k].where() : std::string());
    };
    if (share < kMinOpenShare) {
      throw LevelError(opens(-1) + "; a stencil needs at least " + percent(kMinOpenShare) +
                       ": make the part larger or join it to a neighbour's stencil");
    }
    if (share > kMaxOpenShare) {
      throw LevelError(opens(+1) + "; a stencil may open at most " + percent(kMaxOpenShare) +
                       ": split it along a line");
    }
  }

  for (std::size_t k = 0; k < rendered.masks.size(); ++k) {
    for (std::size_t j = k + 1; j < rendered.masks.size(); ++j) {
      // Starts afresh for every pair, so the message can name the two stencils that clash.
      Finding both;
      for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
          if (rendered.masks[k].alpha(x, row) == 0 && rendered.masks[j].alpha(x, row) == 0 &&
              !inBand(x, row)) {
            both.add(x, height - 1 - row);
          }
        }
      }
      if (both.count > 0) {
        throw LevelError(levelName + ": " + stencilText(level, k) + " and " +
                         stencilText(level, j) + " both open " + std::to_string(both.count) +
                         " pixels farther than " + std::to_string(int(kLineBand)) +
                         " px from the lines, at " + both.where() +
                         "; neighbours may overlap only under their shared line");
      }
    }
  }

  Finding uncovered;
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      // Paper that the lines hide or the roller never reaches needs no stencil.
      if (!inPaintArea(x, y) || !isSheet(x, row) || inBand(x, row)) continue;
      if (!rollerReaches(x, y, width, height)) continue;
      // With no masks at all this is false, so a level without stencils fails if any reachable
      // paper lies beyond the band.
      const bool open = std::any_of(rendered.masks.begin(), rendered.masks.end(),
                                    [&](const Image& m) { return m.alpha(x, row) == 0; });
      if (!open) uncovered.add(x, y);
    }
  }
  if (uncovered.count > 0) {
    throw LevelError(levelName + ": " + std::to_string(uncovered.count) +
                     " sheet pixels farther than " + std::to_string(int(kLineBand)) +
                     " px from the lines are open in no stencil and could never be coloured, at " +
                     uncovered.where());
  }

  // Needs nothing from the render, but runs last, so a palette fault shows only once the picture
  // passes.
  checkPalettes(level);
}

}  // namespace levelbuild
