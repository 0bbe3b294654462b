/*
 * Turns a click on a palette swatch into a choice of paint. With a line brush the release sets the
 * single colour; with the roller it adds the swatch's colour to the gradient, or takes it out
 * again, and updates strip and outline. ColorPositionInGradient tells the two cases apart, -1
 * meaning not picked.
 */
#include "stencils/AutoSetColor.h"

#include "canvas/Brush.h"
#include "platform/registry.h"
#include "stencils/AutoColorAdder.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(AutoSetColor) {
  t.field("ACA", &AutoSetColor::ACA);
  t.field("ClearButton", &AutoSetColor::ClearButton);
  t.field("mColor", &AutoSetColor::mColor);
}

namespace {
// How long a swatch ignores the pointer after adding its colour.
constexpr float kPickPause = 0.3f;
}  // namespace

void AutoSetColor::onEnable() {
  Object* pc = scene().findWithTag("PaintController");
  APC = pc ? pc->get<AutoPaintController>() : nullptr;
  auto* mr = object().get<MeshRenderer>();
  if (mr && mr->material) mainColor = mr->material->colour;
  if (ClearButton && APC) {
    // Registered before it may hide itself, so the controller can show it again when the roller
    // returns.
    APC->Clearer = &object();
    if (APC->actualBrush != Brush::Roller) object().setActive(false);
  }
  ColorPositionInGradient = -1;
  OL = object().getInChildren<Outline>(true);
  if (OL) {
    OL->colour = blend(mainColor, Colour::gray(), 0.5f);
    OL->width = 6;
    OL->setEnabled(false);
  }
  MC = object().get<MeshCollider>();
}

void AutoSetColor::onUpdate() {
  // The collider comes back on the first update that finds Timer below zero, so the pause lasts
  // slightly longer than kPickPause.
  if (Timer < 0) {
    if (MC) MC->setEnabled(true);
  } else {
    Timer -= scene().deltaTime();
  }
}

void AutoSetColor::onPointerPress() {
  // Kept until the release, so a press made while the palette moved stays void even if it has
  // settled since.
  pressTaken_ = APC && APC->takesPress();
}

void AutoSetColor::onPointerRelease() {
  // A swatch still locked behind a price is switched off.
  if (!enabled() || !APC) return;
  if (!pressTaken_ || !APC->takesPress()) return;
  // Used up here, so one press gives at most one choice.
  pressTaken_ = false;
  if (APC->actualBrush != Brush::Roller) {
    APC->SetColor(mainColor);
    return;
  }
  if (ColorPositionInGradient != -1) {
    APC->RemoveColorFromGradient(mainColor);
    ColorPositionInGradient = -1;
    if (ACA) ACA->SetGradient();
    if (OL) OL->setEnabled(false);
    return;
  }
  if (APC->gradientColor.size() > 2) return;
  // Taken before the add, so the first pick gets 0 and the third 2.
  ColorPositionInGradient = static_cast<int>(APC->gradientColor.size());
  APC->AddColorInGradient(mainColor);
  if (ACA) ACA->SetGradient();
  if (OL) OL->setEnabled(true);
  // The blob is made after the pick, so it sees the gradient with the new colour.
  if (mColor) {
    Object* blob = scene().instantiate(*mColor);
    blob->setPosition(object().position() + Vec3(0, 0.1f, 0));
    auto* own = object().get<MeshRenderer>();
    if (auto* mr = blob->get<MeshRenderer>(); mr && own) mr->material = own->material;
  }
  // Only adding starts the pause; a removal returns earlier.
  if (MC) MC->setEnabled(false);
  Timer = kPickPause;
}

}  // namespace pindora
