#pragma once
// The stroke primitives of the canvases: dabs, lines, gradient tables and
// bands, ribbon pieces and butterflies. They work on the textures' raw bytes;
// each mark quantises its colour the way Texture::setPixel would, so the
// result is the same as painting pixel by pixel.

#include <span>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace pindora::strokes {

// What a stroke paints into: the picture and, where the stencil covers it,
// the stencil card and its mask copy (the card's pixels in row order).
struct Target {
  Texture* picture = nullptr;
  Texture* stencil = nullptr;
  std::vector<Colour>* mask = nullptr;
};

// A filled disc, distance <= R kept; never paints a transparent picture pixel.
// With St, a stencil alpha other than 0 sends the paint to the card.
void drawCircle(const Target& t, int R, Vec2 center, const Colour& clr, bool St);
// A chain of discs (dx^2 + dy^2 < R^2) from S toward E, tested against the
// mask copy (covered above 0.5).
void drawLine(const Target& t, int R, IVec2 S, IVec2 E, const Colour& clr, bool St);

// The 192-entry (or one-entry) table of a gradient of 1 to 3 colours; empty
// for any other count.
std::vector<Colour> getGradient(std::span<const Colour> clr, int Length);
// The entry at fraction t of the table.
Colour getColor(std::span<const Colour> gradient, float t);
// The classic band of straight runs of 2R - 1 pixels, along rows when
// Horizontal is set, along columns otherwise.
void drawGradient(const Target& t, int R, IVec2 S, IVec2 E, std::span<const Colour> clr,
                  bool Horizontal, bool St);

// The gradient across a one-row strip texture: column x holds the blend at
// x / width of the way along the colours; the last column is left alone.
// Nothing is written for an empty list. Does not upload.
void fillGradientStrip(Texture& strip, std::span<const Colour> clr);

// One ribbon piece from S to E with cross-sections square to Dir.
void drawRainbow(const Target& t, IVec2 S, IVec2 E, Vec2 Dir, int R, std::span<const Colour> clr);
// The bow-tie fill at P between the cross-sections square to d1 and d2.
void drawButterfly(const Target& t, IVec2 P, Vec2 d1, Vec2 d2, int R, std::span<const Colour> clr);

// The row kernels of the ribbon piece and the butterfly this processor can
// run, best first ("avx2", "sse2", "scalar"): all give the same pixels. The best is used
// unless another is chosen, for tests and benchmarks; choosing an unknown
// one returns false.
std::vector<const char*> ribbonKernels();
bool useRibbonKernel(const char* name);

// Truncation toward zero that maps a value that is not a number to 0 and
// clamps huge values, so a degenerate direction cannot overflow an int.
int truncToInt(float v);

}  // namespace pindora::strokes
