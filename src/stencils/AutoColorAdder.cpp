/*
 * Puts a strip texture on the material and repaints it from the controller's gradient whenever
 * SetGradient is called. onStart has to come first, since it makes the texture and finds the
 * controller; until then SetGradient does nothing.
 */
#include "stencils/AutoColorAdder.h"

#include "canvas/Strokes.h"
#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(AutoColorAdder) {
  t.field("mat", &AutoColorAdder::mat);
  t.method("SetGradient", &AutoColorAdder::SetGradient);
}

void AutoColorAdder::onStart() {
  tex = std::make_shared<Texture>(kWidth, 1);
  if (mat) mat->textures["_SecondTex"] = tex;
  Object* pc = scene().findWithTag("PaintController");
  APC = pc ? pc->get<AutoPaintController>() : nullptr;
}

void AutoColorAdder::SetGradient() {
  if (!tex || !APC) return;
  const std::vector<Colour>& g = APC->gradientColor;
  if (g.empty()) {
    // No colours: pixels 0 to 510 turn white.
    for (int x = 0; x < tex->width() - 1; ++x) tex->setPixel(x, 0, Colour::white());
  } else {
    strokes::fillGradientStrip(*tex, g);
  }
  tex->upload();
}

}  // namespace pindora
