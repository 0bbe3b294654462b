/*
 * Creates the strip's texture once and hands it to the material, then refills that same texture
 * whenever the gradient changes.
 */
#include "classic/ColorAdder.h"

#include "canvas/Strokes.h"
#include "classic/PaintController.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ColorAdder) {
  t.field("SecondRoller", &ColorAdder::SecondRoller);
  t.field("mat", &ColorAdder::mat).required();
  t.needsTag("PaintController");
  t.method("SetGradient", &ColorAdder::SetGradient);
}

void ColorAdder::onStart() {
  tex = std::make_shared<Texture>(kWidth, 1);
  // White, so that a roller with no colours yet shows its bare drum.
  tex->setPixels(std::vector<Colour>(kWidth, Colour::white()));
  tex->upload();
  // The material shares this texture, so SetGradient need only refill and upload it.
  if (mat) mat->textures["_SecondTex"] = tex;
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
}

void ColorAdder::SetGradient() {
  // Before onStart has run, or without a controller, the strip stays as it is.
  if (!tex || !PC) return;
  strokes::fillGradientStrip(*tex, PC->gradientColor);
  tex->upload();
}

}  // namespace pindora
