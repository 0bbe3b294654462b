/*
 * Keeps the brush, the single colour and the gradient that the swatches change. The pick that
 * fills the gradient locks the other swatches on show, and a removal from a full gradient unlocks
 * them. Adding does not check for room, so the caller must do so first.
 */
#include "stencils/AutoPaintController.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/render.h"
#include "rewards/CrazyDiamond.h"
#include "stencils/LockColor.h"
#include "stencils/Roller.h"

namespace pindora {

PINDORA_COMPONENT(AutoPaintController) {
  t.field("Tool", &AutoPaintController::Tool);
  t.field("rll", &AutoPaintController::rll);
  t.method("OnMarkerDown", &AutoPaintController::OnMarkerDown);
  t.method("ClearGradient", &AutoPaintController::ClearGradient);
}

namespace {

// The brush's number is its index in the tool list; a short list or an empty slot is skipped.
void show(const std::vector<Ref<Object>>& tools, Brush b, bool on) {
  size_t i = static_cast<size_t>(b);
  if (i < tools.size() && tools[i]) tools[i]->setActive(on);
}

}  // namespace

void AutoPaintController::onStart() {
  actualBrush = Brush::Roller;
  actualColor_ = Colour::black();
  gradientColor = {};
  for (size_t i = 0; i < Tool.size(); ++i) {
    if (Tool[i]) Tool[i]->setActive(i == 0);
  }
}

void AutoPaintController::OnMarkerDown() {
  show(Tool, actualBrush, false);
  // Steps through the enum by number, so Marker has to stay its last value.
  actualBrush = actualBrush == Brush::Marker
                    ? Brush::Roller
                    : static_cast<Brush>(static_cast<int>(actualBrush) + 1);
  // Clearer is set by the clear swatch when it is enabled, and is null before that.
  if (Clearer) Clearer->setActive(actualBrush == Brush::Roller);
  show(Tool, actualBrush, true);
}

void AutoPaintController::SetColor(Colour newColor) {
  actualColor_ = newColor;
}

void AutoPaintController::AddColorInGradient(Colour newColor) {
  gradientColor.push_back(newColor);
  // MakeColorsGray reads entries 0 to 2, so it must not run with fewer than three colours.
  if (gradientColor.size() == kMaxGradient) MakeColorsGray();
}

void AutoPaintController::RemoveColorFromGradient(Colour rColor) {
  // Tested before the erase: afterwards the size is 2 and the locked swatches would stay locked.
  if (gradientColor.size() == kMaxGradient) ReturnColors();
  auto it = std::find(gradientColor.begin(), gradientColor.end(), rColor);
  if (it != gradientColor.end()) gradientColor.erase(it);
  if (rll) rll->UpdateGradient();
}

void AutoPaintController::ClearGradient() {
  gradientColor = {};
}

void AutoPaintController::AddGradientInCollector() {
  Object* o = scene().findWithTag("CrazyDiamond");
  CD = o ? o->get<CrazyDiamond>() : nullptr;
  if (!CD) return;
  for (const Colour& c : gradientColor) CD->AddColorInCollection(c);
}

void AutoPaintController::MakeColorsGray() {
  // Only the swatches of the palette on show are active, so only they gray out.
  for (Object* o : scene().findAllWithTag("Color")) {
    auto* mr = o->get<MeshRenderer>();
    if (!mr || !mr->material) continue;
    const Colour c = mr->material->colour;
    // Swatches are matched by colour, not identity, so one with the same colour as a pick stays
    // open too.
    if (c != gradientColor[0] && c != gradientColor[1] && c != gradientColor[2]) {
      if (auto* lock = o->get<LockColor>()) lock->Lock();
    }
  }
}

void AutoPaintController::ReturnColors() {
  for (Object* o : scene().findAllWithTag("Color")) {
    // This also reaches the picked swatches, which MakeColorsGray never locked.
    if (auto* lock = o->get<LockColor>()) lock->Unlock();
  }
}

}  // namespace pindora
