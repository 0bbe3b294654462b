#include <algorithm>
#include <cstdio>

#include "LevelBuild.h"

namespace levelbuild {
namespace {

bool inPaintArea(int x, int y) {
  return x >= kPaintX && x < kPaintX + kPaintWidth && y >= kPaintY && y < kPaintY + kPaintHeight;
}

std::string paintAreaText() {
  return "x " + std::to_string(kPaintX) + " to " + std::to_string(kPaintX + kPaintWidth - 1) +
         ", y " + std::to_string(kPaintY) + " to " + std::to_string(kPaintY + kPaintHeight - 1);
}

// Pixels found by a test, with where they lie, in texture coordinates.
struct Finding {
  int count = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;

  void add(int x, int y) {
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

}  // namespace

void checkLevel(const LevelSource& level, const RenderedLevel& rendered) {
  const std::string levelName = "level '" + level.folder + "'";
  const Image& blank = rendered.blank;
  const int width = blank.width, height = blank.height;
  if (width < kPaintX + kPaintWidth || height < kPaintY + kPaintHeight) {
    throw LevelError(levelName + ": the picture is " + std::to_string(width) + " x " +
                     std::to_string(height) + " and does not hold the paint area (" +
                     paintAreaText() + ")");
  }
  auto isSheet = [&](int x, int row) { return blank.alpha(x, row) != 0; };
  const Image& lines = rendered.lines;
  const bool hasLines = lines.width == width && lines.height == height;
  auto underLine = [&](int x, int row) { return hasLines && lines.alpha(x, row) >= kLineHides; };

  for (std::size_t k = 0; k < rendered.masks.size(); ++k) {
    const Image& mask = rendered.masks[k];
    const std::string stencilName =
        levelName + ", stencil " + std::to_string(k) + " '" + level.stencils[k].name + "'";
    if (mask.width != width || mask.height != height) {
      throw LevelError(stencilName + ": the mask is " + std::to_string(mask.width) + " x " +
                       std::to_string(mask.height) + " but the picture is " +
                       std::to_string(width) + " x " + std::to_string(height));
    }
    Finding outsidePaint, outsideSheet, underLines, unreachable;
    for (int row = 0; row < height; ++row) {
      const int y = height - 1 - row;
      for (int x = 0; x < width; ++x) {
        if (mask.alpha(x, row) != 0) continue;
        if (!inPaintArea(x, y)) outsidePaint.add(x, y);
        if (!isSheet(x, row)) outsideSheet.add(x, y);
        if (underLine(x, row)) underLines.add(x, y);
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
    if (rendered.openPixels[k] < kMinOpenPixels) {
      throw LevelError(stencilName + ": only " + std::to_string(rendered.openPixels[k]) +
                       " open pixels; a stencil needs at least " + std::to_string(kMinOpenPixels));
    }
  }

  Finding uncovered;
  int sheetPixels = 0;
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      // Paper that the lines hide or the roller never reaches needs no stencil.
      if (!inPaintArea(x, y) || !isSheet(x, row) || underLine(x, row)) continue;
      if (!rollerReaches(x, y, width, height)) continue;
      ++sheetPixels;
      const bool open = std::any_of(rendered.masks.begin(), rendered.masks.end(),
                                    [&](const Image& m) { return m.alpha(x, row) == 0; });
      if (!open) uncovered.add(x, y);
    }
  }
  if (uncovered.count > kMaxUncoveredShare * sheetPixels) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", 100.0 * uncovered.count / std::max(1, sheetPixels));
    throw LevelError(levelName + ": " + std::to_string(uncovered.count) + " of " +
                     std::to_string(sheetPixels) + " sheet pixels in the paint area (" + share +
                     " %) are open in no stencil and could never be coloured, at " +
                     uncovered.where() + "; the limit is 2 %");
  }
}

}  // namespace levelbuild
