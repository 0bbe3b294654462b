// The rings round the last white spots: they wait for a pause, show only
// when little is left, sit round each spot, and go at the next press.

#include <gtest/gtest.h>

#include "canvas/PaintingScene.h"
#include "stencils/LeftoverRing.h"

namespace pindora {
namespace {

using test::PaintingScene;

struct Leftovers : PaintingScene {
  // Colours stencil 0's open band (x 23 to 199) but for the given squares
  // of side 3 at their lower-left corners, as strokes would.
  explicit Leftovers(std::vector<IVec2> spots) {
    start();
    waitForCard();
    Texture& pic = *canvas->tex;
    for (int y = 0; y < kH; ++y) {
      for (int x = 23; x < 200; ++x) pic.setPixel(x, y, {0.9f, 0.2f, 0.3f, 1});
    }
    for (IVec2 s : spots) {
      for (int y = s.y; y < s.y + 3; ++y) {
        for (int x = s.x; x < s.x + 3; ++x) pic.setPixel(x, y, Colour::white());
      }
    }
    pic.upload();
    Object* o = scene->createObject("Leftovers");
    o->add<SpriteRenderer>();
    ring = o->add<LeftoverRing>();
    ring->APM = canvas;
    frame(over(300, 300), false);
  }
  float alpha() { return ring->object().get<SpriteRenderer>()->colour.a; }
  LeftoverRing* ring = nullptr;
};

TEST(LeftoverRing, RingsTheLastSpotsAfterFourIdleSecondsAndGoesAtAPress) {
  Leftovers s({{60, 100}, {150, 300}});
  s.wait(3.8f);
  EXPECT_FALSE(s.ring->shown());
  s.wait(0.3f);
  ASSERT_TRUE(s.ring->shown());
  EXPECT_GT(s.alpha(), 0.15f);
  ASSERT_EQ(s.ring->spots().size(), 2u);
  const LeftoverRing::Spot& a = s.ring->spots()[0];
  EXPECT_EQ(a.pixels, 9);
  EXPECT_EQ(a.centre, IVec2(61, 101));
  // Drawn round the spot, clear over it, so the white itself still shows.
  const Texture& layer = *s.ring->object().get<SpriteRenderer>()->sprite->texture;
  EXPECT_EQ(layer.width(), PaintingScene::kW);
  EXPECT_EQ(layer.getPixel(61, 101).a, 0.0f);
  EXPECT_EQ(layer.getPixel(61 + a.radius + 2, 101).a, 1.0f);
  EXPECT_EQ(layer.getPixel(61 + a.radius + s.ring->Thickness + 3, 101).a, 0.0f);

  s.frame(PaintingScene::over(300, 300), true);
  EXPECT_FALSE(s.ring->shown());
  EXPECT_EQ(s.alpha(), 0.0f);
  s.frame(PaintingScene::over(300, 300), false);
  s.wait(4.1f);
  EXPECT_TRUE(s.ring->shown());
}

TEST(LeftoverRing, StaysAwayWhileMuchIsStillWhite) {
  // 160 spots of nine: 1440 white pixels, more than 2 % of the band's 65136.
  std::vector<IVec2> spots;
  for (int i = 0; i < 160; ++i) spots.push_back({30 + 5 * (i % 32), 20 + 5 * (i / 32)});
  Leftovers s(spots);
  s.wait(6);
  EXPECT_FALSE(s.ring->shown());
  EXPECT_EQ(s.alpha(), 0.0f);
}

}  // namespace
}  // namespace pindora
