#include "canvas/BrushTip.h"

#include "canvas/AutoPaintMe.h"
#include "canvas/Brush.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(BrushTip) {
  t.field("PC", &BrushTip::PC);
  t.field("Disc", &BrushTip::Disc);
  t.field("Rim", &BrushTip::Rim);
  t.field("Lift", &BrushTip::Lift);
}

void BrushTip::onUpdate() {
  // Only the level in play has an active "Drawing"; its canvas is on while
  // the picture takes paint.
  Object* drawing = scene().findWithTag("Drawing");
  AutoPaintMe* canvas = drawing ? drawing->get<AutoPaintMe>() : nullptr;
  const int radius = PC ? brushRadius(PC->actualBrush) : 0;
  Camera* cam = Camera::main(scene());
  if (!canvas || !canvas->isActiveAndEnabled() || radius == 0 || !cam || !Disc || !canvas->rend ||
      !canvas->rend->sprite) {
    return show(false);
  }
  RaycastHit hit;
  // Whatever lies over the picture (a card in flight, the guard during a
  // change of cards) takes the stroke, so the tip hides there too.
  if (!raycast(scene(), cam->screenPointToRay(scene().input().pointer), hit) ||
      hit.object != drawing) {
    return show(false);
  }
  const float pixel = drawing->localScale().x / canvas->rend->sprite->pixelsPerUnit;
  const float across = 2.0f * static_cast<float>(radius) * pixel;
  Object& tip = object();
  tip.setPosition(hit.point + Vec3(0, Lift, 0));
  Disc->object().setLocalScale(Vec3(across, 0.002f, across));
  if (Rim) {
    // A ring three texture pixels wide whatever the brush's size.
    const float ring = across + 6.0f * pixel;
    Rim->setLocalScale(Vec3(ring, 0.001f, ring));
  }
  if (Disc->material) {
    Disc->material->colour = PC->actualBrush == Brush::Eraser ? Colour::white() : PC->actualColor();
  }
  show(true);
}

void BrushTip::show(bool on) {
  if (Disc && Disc->object().activeSelf() != on) Disc->object().setActive(on);
  if (Rim && Rim->activeSelf() != on) Rim->setActive(on);
}

}  // namespace pindora
