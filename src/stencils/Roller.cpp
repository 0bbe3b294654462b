#include "stencils/Roller.h"

#include "platform/registry.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(Roller) {
  t.needsTag<AutoPaintController>("PaintController");
  t.field("tex", &Roller::tex);
  t.field("mat", &Roller::mat).required();
  t.field("Timer", &Roller::Timer);
  t.field("ColoringSpeed", &Roller::ColoringSpeed);
  t.field("APC", &Roller::APC);
  t.field("gColor", &Roller::gColor);
  t.field("white", &Roller::white);
  t.method("ClearGradient", &Roller::ClearGradient);
  t.method("UpdateGradient", &Roller::UpdateGradient);
}

void Roller::onStart() {
  gColor = {white, white, white};
  tex = std::make_shared<Texture>(kWidth, 1);
  tex->setName("RollerStrip");
  mat->textures["_SecondTex"] = tex;
  APC = scene().findWithTag("PaintController")->get<AutoPaintController>();
  fullDraw();
  tex->upload();
}

void Roller::onUpdate() {
  Timer += scene().deltaTime() * ColoringSpeed;
  const float front = Timer * 256;
  if (gColor != sweptColours_ || !(Timer >= sweptTimer_) || !sameTexture(sweptTex_, tex)) {
    swept_ = 0;
    sweptColours_ = gColor;
    sweptTex_ = tex;
  }
  sweptTimer_ = Timer;
  if (front > 0) {
    const Colour &g0 = gColor[0], &g1 = gColor[1], &g2 = gColor[2];
    // The sweep starts from the end that belongs to the newest colour.
    const int steps = g2 != white || g1 != white ? 256 : kWidth;
    int i = swept_;
    for (; i < steps && static_cast<float>(i) < front; ++i) {
      const float t = i / 256.0f;
      if (g2 != white) {
        tex->setPixel(511 - i, 0, blend(g2, g1, t));
      } else if (g1 != white) {
        tex->setPixel(255 - i, 0, blend(g1, g0, t));
        tex->setPixel(256 + i, 0, blend(g1, g2, t));
      } else {
        // Past the middle t exceeds 1 and the blend overshoots white, which
        // the texture clamps back to white.
        tex->setPixel(i, 0, blend(g0, g1, t));
      }
    }
    swept_ = i;
  }
  tex->upload();
}

void Roller::ClearGradient() {
  gColor = {white, white, white};
  fullDraw();
  tex->upload();
}

void Roller::UpdateGradient() {
  // Finish whatever sweep is still running before the new one begins.
  fullDraw();
  gColor = APC->gradientColor;
  while (gColor.size() < 3) gColor.push_back(white);
  Timer = 0;
  tex->upload();
}

void Roller::fullDraw() {
  const Colour &g0 = gColor[0], &g1 = gColor[1], &g2 = gColor[2];
  // Each half is drawn from both of its ends toward its middle.
  for (int i = 0; i < 128; ++i) {
    const float t = i / 256.0f;
    tex->setPixel(i, 0, blend(g0, g1, t));
    tex->setPixel(255 - i, 0, blend(g1, g0, t));
    tex->setPixel(256 + i, 0, blend(g1, g2, t));
    tex->setPixel(511 - i, 0, blend(g2, g1, t));
  }
}

}  // namespace pindora
