// One picture coloured to its end with real press, drag and release input:
// the roller over the first band, the marker over the second, the roller
// again over the third; cards come and go, palettes change, diamonds are
// earned and the picture ends once.

#include <gtest/gtest.h>

#include "canvas/PaintingScene.h"
#include "platform/physics.h"
#include "rewards/CrazyDiamond.h"
#include "stencils/AutoPaintController.h"
#include "stencils/StencilManager.h"

namespace pindora {
namespace {

using test::PaintingOptions;
using test::PaintingScene;

TEST(PaintPicture, ColoursTheTestPictureStencilByStencil) {
  PaintingOptions opt;
  opt.fullLevel = true;
  PaintingScene s(opt);
  s.start();
  s.waitForCard();
  ASSERT_EQ(s.sm->AllStencil[0]->position(), Vec3(0));

  // First band: a gradient of three colours, one upright roller stroke.
  for (int k = 0; k < 3; ++k) {
    s.tap(PaintingScene::overSwatch(k));
    s.wait(0.4f);
  }
  ASSERT_EQ(s.apc->gradientColor.size(), 3u);
  s.upright(111, 2, 383);
  EXPECT_EQ(s.sm->actualStencil, 1);
  EXPECT_TRUE(s.apc->gradientColor.empty());
  EXPECT_EQ(s.diamonds->ColorCollector.size(), 3u);
  EXPECT_TRUE(s.sm->Palitra[1]->activeSelf());
  // Strokes while the cards change land on the shield, not the picture.
  s.upright(300, 2, 100);
  EXPECT_EQ(s.picture->getPixel(300, 50), Colour::white());
  s.waitForCard();
  EXPECT_NE(s.sm->AllStencil[0]->position(), Vec3(0));
  EXPECT_EQ(s.sm->AllStencil[1]->position(), Vec3(0));

  // Second band: the marker in the palette's second colour.
  for (int i = 0; i < 3; ++i) s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Marker);
  s.tap(PaintingScene::overSwatch(1));
  const Colour cyan{0, 1, 1, 1};
  EXPECT_EQ(s.apc->actualColor(), cyan);
  for (int x : {224, 268, 312}) {
    s.upright(x, 2, 383);
    EXPECT_EQ(s.sm->actualStencil, 1);
  }
  EXPECT_EQ(s.picture->getPixel(250, 200), cyan);
  s.upright(340, 2, 383);
  EXPECT_EQ(s.sm->actualStencil, 2);
  // The line brush's colour is not collected.
  EXPECT_EQ(s.diamonds->ColorCollector.size(), 3u);
  s.waitForCard();

  // Third band: back to the roller with two colours.
  s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Roller);
  s.tap(PaintingScene::overSwatch(0));
  s.wait(0.4f);
  s.tap(PaintingScene::overSwatch(2));
  s.upright(432, 2, 383);
  EXPECT_EQ(s.sm->actualStencil, 3);
  EXPECT_EQ(s.diamonds->ColorCollector.size(), 5u);
  EXPECT_FALSE(s.finalButtons->activeSelf());

  s.wait(1.2f);
  EXPECT_TRUE(s.finalButtons->activeSelf());
  EXPECT_FALSE(s.drawing->get<BoxCollider>()->enabled());
  EXPECT_FALSE(s.sm->enabled());
  // Every open pixel of every band is coloured.
  for (const test::Band& b : s.options.bands) {
    for (int y = b.y0; y < b.y1; y += 7) {
      for (int x = b.x0; x < b.x1; x += 7) {
        ASSERT_NE(s.picture->getPixel(x, y), Colour::white()) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace pindora
