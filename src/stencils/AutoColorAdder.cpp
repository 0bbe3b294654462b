#include "stencils/AutoColorAdder.h"

#include <cmath>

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
  const int n = static_cast<int>(g.size());
  const int W = tex->width();
  for (int x = 0; x < W - 1; ++x) {
    if (n == 0) {
      tex->setPixel(x, 0, Colour::white());
      continue;
    }
    const float f = static_cast<float>(x) / W * (n - 1);
    const float lo = std::floor(f);
    tex->setPixel(x, 0, blend(g[static_cast<int>(lo)], g[static_cast<int>(std::ceil(f))], f - lo));
  }
  tex->upload();
}

}  // namespace pindora
