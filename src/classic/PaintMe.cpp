/*
 * Turns pointer events on the picture into paint on its texture. A press sets the anchor and dots
 * a line brush, and each drag joins the previous pixel to the new one. The controller's brush
 * decides between a line and the roller's band, and the strokes functions do the drawing, given
 * the texture and the stencil's data.
 */
#include "classic/PaintMe.h"

#include <cmath>

#include "canvas/Brush.h"
#include "canvas/PointerPixel.h"
#include "canvas/Strokes.h"
#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(PaintMe) {
  t.needsTag("PaintController");
}

namespace {

// The colour of a line brush, or false for the roller and unknown brushes.
bool lineColour(const PaintController& pc, Colour& out) {
  if (pc.actualBrush == Brush::Eraser) {
    out = Colour::white();
    return true;
  }
  // The colour is written even when the answer is false; a radius above 0 is what marks a line
  // brush.
  out = pc.actualColor();
  return brushRadius(pc.actualBrush) > 0;
}

}  // namespace

void PaintMe::onStart() {
  rend = object().get<SpriteRenderer>();
  spr = rend ? rend->sprite : nullptr;
  tex = spr ? spr->texture : nullptr;
  HasAStencil = false;
  Object* pc = scene().findWithTag("PaintController");
  PC = pc ? pc->get<PaintController>() : nullptr;
}

void PaintMe::onPointerPress() {
  IVec2 p;
  // After a miss the pixel stored below is not used: anchored_ is false, and the next drag that
  // hits replaces it.
  anchored_ = pointerPixel(p);
  DirectionIsChosen = false;
  PreviousPixelCenter = p;
  Colour c;
  if (anchored_ && PC && lineColour(*PC, c)) {
    DrawCircle(brushRadius(PC->actualBrush), Vec2(p.x, p.y), c, HasAStencil);
  }
}

void PaintMe::onPointerDrag() {
  IVec2 p;
  // A ray that hits nothing would map the world origin and paint a line
  // toward it; such an event is skipped and keeps the anchor.
  if (!pointerPixel(p)) return;
  // The first hit after a missed press only sets the anchor, so no line comes from a stale pixel.
  if (!anchored_) {
    anchored_ = true;
    PreviousPixelCenter = p;
    return;
  }
  if (PC) {
    Colour c;
    if (lineColour(*PC, c)) {
      DrawLine(brushRadius(PC->actualBrush), PreviousPixelCenter, p, c, HasAStencil);
    } else if (PC->actualBrush == Brush::Roller) {
      rollerStep(p);
    }
  }
  PreviousPixelCenter = p;
}

void PaintMe::onPointerRelease() {
  DirectionIsChosen = false;
}

void PaintMe::rollerStep(IVec2 pixel) {
  if (pixel == PreviousPixelCenter) return;
  if (!DirectionIsChosen) {
    const Vec2 delta(static_cast<float>(pixel.x - PreviousPixelCenter.x),
                     static_cast<float>(pixel.y - PreviousPixelCenter.y));
    // A move of one pixel is too short to choose by: (1, 0) returns, (1, 1) with length 1.41 goes
    // on. A tie counts as not vertical, so (3, 3) gives false and (2, -5) true, kept until the
    // next press or release.
    if (glm::length(delta) <= 1) return;
    RollerDirection = std::fabs(delta.y) > std::fabs(delta.x);
    DirectionIsChosen = true;
  }
  // A copy: a pot pressed during the stroke shows from the next event on.
  const std::vector<Colour> colours = PC->gradientColor;
  DrawGradient(kBandRadius, PreviousPixelCenter, pixel, colours, RollerDirection, HasAStencil);
}

IVec2 PaintMe::GetPixelCenter() {
  IVec2 p;
  pointerPixel(p);
  return p;
}

bool PaintMe::pointerPixel(IVec2& out) {
  // Prefers the renderer's present sprite to the one kept from the start.
  return pindora::pointerPixel(object(), rend ? rend->sprite : spr, out);
}

void PaintMe::DrawCircle(int R, Vec2 center, const Colour& clr, bool St) {
  // Without a sprite at the start tex is null, and drawing does nothing.
  if (tex) strokes::drawCircle({tex.get(), StencilTexture.get(), &allStColor}, R, center, clr, St);
}

void PaintMe::DrawLine(int Radius, IVec2 StartPoint, IVec2 direction, const Colour& clr, bool St) {
  if (tex) {
    strokes::drawLine({tex.get(), StencilTexture.get(), &allStColor}, Radius, StartPoint, direction,
                      clr, St);
  }
}

void PaintMe::DrawGradient(int Radius, IVec2 StartPoint, IVec2 direction,
                           std::span<const Colour> clr, bool Horizontal, bool St) {
  if (tex) {
    strokes::drawGradient({tex.get(), StencilTexture.get(), &allStColor}, Radius, StartPoint,
                          direction, clr, Horizontal, St);
  }
}

}  // namespace pindora
