/*
 * Turns pointer events on the picture into strokes and counts what is left to colour. A press
 * builds the roller's gradient and sets the start pixel, a drag paints from PreviousPixelCenter to
 * PixelCenter, and a release hands the count of open white pixels to the StencilManager. Pencil,
 * pastel, marker and eraser draw circles and lines; other brush values go through rollerStep,
 * which steers the ribbon by a smoothed direction. Drawing calls go to timeLapse first and then,
 * with the same arguments, to the strokes function that paints.
 */
#include "canvas/AutoPaintMe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "canvas/AutoPen.h"
#include "canvas/Brush.h"
#include "canvas/PointerPixel.h"
#include "platform/registry.h"
#include "stencils/AutoPaintController.h"
#include "stencils/PicturePulsation.h"
#include "stencils/StencilManager.h"

namespace pindora {

PINDORA_COMPONENT(AutoPaintMe) {
  t.field("WhiteTexture", &AutoPaintMe::WhiteTexture).required();
  t.field("APC", &AutoPaintMe::APC).required();
  t.field("StaticRoller", &AutoPaintMe::StaticRoller);
  t.field("PP", &AutoPaintMe::PP).required();
  t.field("DirectionControl", &AutoPaintMe::DirectionControl);
}

namespace {

Vec2 toVec(IVec2 p) {
  return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Pure white opaque picture pixels over stencil pixels of alpha 0, both RGBA.
// Runs of eight with a fixed length let the compiler use vector compares.
int countOpenWhite(const uint8_t* picture, const uint8_t* stencil, int n) {
  int count = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint32_t px[8], mk[8];
    std::memcpy(px, picture + 4 * i, sizeof px);
    std::memcpy(mk, stencil + 4 * i, sizeof mk);
    int run = 0;
    // Both tests give 0 or 1 and join with a plain &, so the loop has no branch. White is all bits
    // set, which reads the same in either byte order.
    for (int k = 0; k < 8; ++k) run += (px[k] == 0xFFFFFFFFu) & ((mk[k] & kRgbaAlphaBits) == 0);
    count += run;
  }
  // Takes the pixels left after the blocks of eight: a full row of 489 is 61 blocks and one more.
  for (; i < n; ++i) {
    uint32_t px, mk;
    std::memcpy(&px, picture + 4 * i, 4);
    std::memcpy(&mk, stencil + 4 * i, 4);
    count += (px == 0xFFFFFFFFu) & ((mk & kRgbaAlphaBits) == 0);
  }
  return count;
}

// A zero vector gives NaN, for which both of rollerStep's comparisons are false.
float cosine(Vec2 a, Vec2 b) {
  return (glm::dot(a, b) / glm::length(a)) / glm::length(b);
}

}  // namespace

void AutoPaintMe::onCreate() {
  rend = object().get<SpriteRenderer>();
  spr = rend ? rend->sprite : nullptr;
  tex = spr ? spr->texture : nullptr;
  HasAStencil = true;
  SM = object().get<StencilManager>();
  // Every picture starts blank, whatever an earlier play left in the texture.
  if (tex && WhiteTexture) {
    tex->setPixels(WhiteTexture->getPixels());
    tex->upload();
  }
  timeLapse.clear();
  Dirs.clear();
  AP = object().get<AutoPen>();
}

void AutoPaintMe::onPointerPress() {
  timeLapse.strokeBegins();
  // The roller keeps this copy for the whole stroke, while the line brushes ask APC for their
  // colour at each drag.
  grClr = APC ? APC->gradientColor : std::vector<Colour>{};
  // With an empty list the table stays as an earlier press left it; the
  // roller does not paint then.
  if (!grClr.empty()) gradient = GetGradient(grClr, kGradientLength);
  IVec2 p;
  anchored_ = pointerPixel(p);
  if (anchored_) PixelCenter = p;
  DirectionIsChosen = false;
  PreviousPixelCenter = PixelCenter;
  if (StaticRoller) StaticRoller->setActive(false);
  if (anchored_ && APC) {
    Brush b = APC->actualBrush;
    if (b == Brush::Pencil || b == Brush::Pastel || b == Brush::Marker) {
      DrawCircle(brushRadius(b), toVec(PixelCenter), APC->actualColor(), HasAStencil);
    } else if (b == Brush::Eraser) {
      DrawCircle(brushRadius(b), toVec(PixelCenter), Colour::white(), HasAStencil);
    }
  }
  DirsFull = false;
  Dirs.clear();
  if (PP) PP->DesactivatePulsation();
  // Goes with the freshly built gradient: rollerStep flips RSide and reverses the table together,
  // so both must start a stroke unflipped.
  RSide = -1;
}

void AutoPaintMe::onPointerDrag() {
  IVec2 p;
  // A ray that hits nothing would map the world origin and paint toward the
  // middle of the picture; such an event is skipped and keeps the anchor.
  if (!pointerPixel(p)) return;
  PixelCenter = p;
  // After a press that missed, the first hit only sets the start pixel; painting begins with the
  // next drag.
  if (!anchored_) {
    anchored_ = true;
    PreviousPixelCenter = PixelCenter;
    return;
  }
  if (APC) {
    Brush b = APC->actualBrush;
    if (b == Brush::Pencil || b == Brush::Pastel || b == Brush::Marker) {
      DrawLine(brushRadius(b), PreviousPixelCenter, PixelCenter, APC->actualColor(), HasAStencil);
    } else if (b == Brush::Eraser) {
      DrawLine(brushRadius(b), PreviousPixelCenter, PixelCenter, Colour::white(), HasAStencil);
    } else {
      rollerStep();
    }
  }
  // The start pixel moves up only after a step longer than DirectionControl, so slow movement adds
  // up instead of being lost. With 2, a step of (2, 0) keeps the old start and (2, 1), about 2.24
  // long, replaces it. This must follow the painting, which needs the old start.
  if (glm::length(toVec(PixelCenter) - toVec(PreviousPixelCenter)) >
      static_cast<float>(DirectionControl)) {
    PreviousPixelCenter = PixelCenter;
  }
}

void AutoPaintMe::onPointerRelease() {
  if (APC) APC->AddGradientInCollector();
  DirectionIsChosen = false;
  if (SM) SM->CheckSpace(GetWhiteSpace());
  if (StaticRoller) StaticRoller->setActive(true);
  if (PP) {
    PP->PulseUpdate();
    PP->ActivatePulsation();
  }
  DirsFull = false;
}

void AutoPaintMe::rollerStep() {
  if (PixelCenter == PreviousPixelCenter) return;
  const Vec2 v = toVec(PixelCenter) - toVec(PreviousPixelCenter);
  const float d = glm::length(v);
  const float threshold = static_cast<float>(DirectionControl);
  // Without colours nothing is painted; a long enough step only records whether it ran more up and
  // down than sideways, so (1, 3) sets RollerDirection to true.
  if (grClr.empty()) {
    if (d > threshold) {
      RollerDirection = std::fabs(v.y) > std::fabs(v.x);
      DirectionIsChosen = true;
    }
    return;
  }
  if (d <= threshold) return;
  if (!DirsFull) {
    if (AP) AP->OnDown();
    // The first step has no past direction, so it stands in for both entries and the ribbon starts
    // straight along v.
    Dirs = {v, v};
    previousDir = Dirs[0] + Dirs[1];
    actualDir = previousDir;
    DirsFull = true;
  } else {
    previousDir = Dirs[0] + Dirs[1];
    if (cosine(previousDir, v) < 0) {
      // Doubling back: the roller faces the other way, and the reversed
      // table keeps each colour on its side of the ribbon.
      RSide = -RSide;
      previousDir = -previousDir;
      std::reverse(gradient.begin(), gradient.end());
    }
    // Dirs holds the halved old sum and the new step, so the ribbon turns gradually. From {(4, 0),
    // (4, 0)} a step of (0, 4) gives {(4, 0), (0, 4)} and an actualDir of (4, 4), half of the
    // right-angle turn. After the flip above the two never oppose each other, so the sum cannot
    // shrink to zero.
    Dirs = {previousDir * 0.5f, v};
    actualDir = Dirs[0] + Dirs[1];
    // Joins the two ribbon pieces only where the step turns less than 60 degrees from the previous
    // direction.
    if (cosine(previousDir, v) > 0.5f) {
      DrawButterfly(PreviousPixelCenter, previousDir, actualDir, kRibbonRadius, gradient);
    }
    // Must come after RSide and actualDir are set, since the cursor reads both to turn itself.
    if (AP) AP->OnDrag();
  }
  DrawRainbow(PreviousPixelCenter, PixelCenter, actualDir, kRibbonRadius, gradient);
}

IVec2 AutoPaintMe::GetPixelCenter() {
  IVec2 p;
  pointerPixel(p);
  return p;
}

bool AutoPaintMe::pointerPixel(IVec2& out) {
  return pindora::pointerPixel(object(), rend ? rend->sprite : spr, out);
}

int AutoPaintMe::GetWhiteSpace() {
  if (!tex || !StencilTexture) return 0;
  const Texture& pic = *tex;
  const Texture& st = *StencilTexture;
  // Picture and stencil are compared pixel for pixel without scaling, so the area is cut to what
  // both contain and the row pointers stay inside either texture.
  const Rect r = kPaintArea.intersected({0, 0, pic.width(), pic.height()})
                     .intersected({0, 0, st.width(), st.height()});
  // An RGB stencil reads its alpha as 1 and opens nothing; a white picture
  // pixel compares equal to white only when all its channels are 255.
  if (st.channels() != 4) return 0;
  const int pc = pic.channels();
  int count = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* p = pic.data() + (static_cast<size_t>(y) * pic.width() + r.x) * pc;
    // Points at the alpha byte of the first stencil pixel; the four-channel branch steps back 3 to
    // reach the pixel's start.
    const uint8_t* m = st.data() + (static_cast<size_t>(y) * st.width() + r.x) * 4 + 3;
    if (pc == 4) {
      count += countOpenWhite(p, m - 3, r.width);
    } else {
      for (int i = 0; i < r.width; ++i) {
        // The three bytes ANDed give 255 only if each is 255; 255, 254, 255 gives 254.
        const bool white = (p[3 * i] & p[3 * i + 1] & p[3 * i + 2]) == 255;
        count += static_cast<int>(white & (m[4 * i] == 0));
      }
    }
  }
  return count;
}

// Built anew for each call, so a change of StencilTexture takes effect with the next stroke piece.
strokes::Target AutoPaintMe::target() {
  return {tex.get(), StencilTexture.get(), &allStColor};
}

void AutoPaintMe::DrawCircle(int R, Vec2 center, const Colour& clr, bool St) {
  if (!tex) return;
  timeLapse.circle(target(), R, center, clr, St);
  strokes::drawCircle(target(), R, center, clr, St);
}

void AutoPaintMe::DrawLine(int Radius, IVec2 StartPoint, IVec2 direction, const Colour& clr,
                           bool St) {
  if (!tex) return;
  timeLapse.line(target(), Radius, StartPoint, direction, clr, St);
  strokes::drawLine(target(), Radius, StartPoint, direction, clr, St);
}

std::vector<Colour> AutoPaintMe::GetGradient(std::span<const Colour> clr, int Length) {
  return strokes::getGradient(clr, Length);
}

Colour AutoPaintMe::GetColor(std::span<const Colour> gradient, float t) {
  return strokes::getColor(gradient, t);
}

void AutoPaintMe::DrawGradient(int Radius, IVec2 StartPoint, IVec2 direction,
                               std::span<const Colour> clr, bool Horizontal, bool St) {
  if (!tex) return;
  timeLapse.gradient(target(), Radius, StartPoint, direction, clr, Horizontal, St);
  strokes::drawGradient(target(), Radius, StartPoint, direction, clr, Horizontal, St);
}

void AutoPaintMe::DrawRainbow(IVec2 StartPoint, IVec2 EndPoint, Vec2 Dir, int Radius,
                              std::span<const Colour> clr) {
  if (!tex) return;
  timeLapse.rainbow(target(), StartPoint, EndPoint, Dir, Radius, clr);
  strokes::drawRainbow(target(), StartPoint, EndPoint, Dir, Radius, clr);
}

void AutoPaintMe::DrawButterfly(IVec2 position, Vec2 StartDir, Vec2 EndDir, int Radius,
                                std::span<const Colour> clr) {
  if (!tex) return;
  timeLapse.butterfly(target(), position, StartDir, EndDir, Radius, clr);
  strokes::drawButterfly(target(), position, StartDir, EndDir, Radius, clr);
}

}  // namespace pindora
