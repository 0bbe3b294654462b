// Picking colours into the gradient, the gray look of a full gradient, the
// single colour of the line brushes, the strip and the brush cycle.

#include <gtest/gtest.h>

#include "canvas/PaintingScene.h"
#include "platform/render.h"
#include "stencils/AutoColorAdder.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "stencils/LockColor.h"

namespace pindora {
namespace {

using test::PaintingScene;

// Waits for the card before a test begins, because swatches and the tool button ignore presses
// until then.
struct Palette : PaintingScene {
  Palette() {
    start();
    waitForCard();
  }
  Colour colourOf(int k) { return swatches[0][k]->get<MeshRenderer>()->material->colour; }
  // Compares the material object, not its colour: a grayed swatch wears its LockMaterial in place
  // of its own.
  bool gray(int k) {
    auto* mr = swatches[0][k]->get<MeshRenderer>();
    return mr->material == swatches[0][k]->get<LockColor>()->LockMaterial;
  }
  // Taps a swatch and lets its collider come back.
  void pick(int k) {
    tap(overSwatch(k));
    wait(0.4f);
  }
};

// A fourth swatch of palette 0, placed at the tool button's height.
Object* addSwatch(Palette& s, Colour c) {
  Object* o = s.scene->createObject("Extra", s.sm->Palitra[0].get());
  o->setTag("Color");
  o->setPosition(Vec3(3.06f, 0, 1.0f));
  auto* mr = o->add<MeshRenderer>();
  mr->mesh = s.swatches[0][0]->get<MeshRenderer>()->mesh;
  mr->material = std::make_shared<Material>();
  mr->material->colour = c;
  o->add<MeshCollider>();
  o->add<Outline>();
  o->add<AutoSetColor>()->ACA = s.aca;
  o->add<LockColor>()->LockMaterial = std::make_shared<Material>();
  s.scene->createObject("Edges", o)->add<MeshRenderer>();
  s.wait(0.1f);
  return o;
}

// A gradient holds three colours, and the palette's own three swatches fill it. Only an extra
// swatch can be left outside to turn gray, while those in the gradient keep their look.
TEST(Palette, AFullGradientGraysTheOtherSwatchesAndTakesNoFourth) {
  Palette s;
  Object* extra = addSwatch(s, {1, 1, 1, 1});
  // Must lie over the place where addSwatch puts the swatch; if one moves, the other has to
  // follow, or the refused tap below would simply miss.
  const Vec2 overExtra(PaintingScene::kW + 50, 292.5f);
  s.pick(0);
  s.pick(1);
  EXPECT_FALSE(s.gray(2));
  auto* outline = s.swatches[0][0]->get<Outline>();
  EXPECT_TRUE(outline->enabled());
  EXPECT_FLOAT_EQ(outline->colour.r, 0.75f);
  s.pick(2);
  ASSERT_EQ(s.apc->gradientColor.size(), 3u);
  EXPECT_EQ(extra->get<MeshRenderer>()->material, extra->get<LockColor>()->LockMaterial);
  EXPECT_FALSE(extra->get<LockColor>()->Edges->enabled());
  EXPECT_FALSE(s.gray(0));
  // A fourth colour is refused, gray or not.
  s.tap(overExtra);
  EXPECT_EQ(s.apc->gradientColor.size(), 3u);
  // Taking one out of the full gradient returns every swatch to its own look.
  s.pick(1);
  EXPECT_EQ(s.apc->gradientColor.size(), 2u);
  // The gradient held swatches 0, 1 and 2. Taking out the middle one closes the gap, so swatch 2's
  // colour moves from index 2 to index 1.
  EXPECT_EQ(s.apc->gradientColor[1], s.colourOf(2));
  EXPECT_NE(extra->get<MeshRenderer>()->material, extra->get<LockColor>()->LockMaterial);
  EXPECT_TRUE(extra->get<LockColor>()->Edges->enabled());
  EXPECT_FALSE(s.swatches[0][1]->get<Outline>()->enabled());
}

TEST(Palette, RemovingTakesTheFirstEqualEntry) {
  Palette s;
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // The same colour stands at both ends, so the result tells which was taken: {blue, red} means
  // the first went and the order of the rest was kept.
  s.apc->gradientColor = {red, blue, red};
  s.apc->RemoveColorFromGradient(red);
  ASSERT_EQ(s.apc->gradientColor.size(), 2u);
  EXPECT_EQ(s.apc->gradientColor[0], blue);
  EXPECT_EQ(s.apc->gradientColor[1], red);
}

TEST(Palette, SwatchesAndToolTakeNoPressUntilThePaletteHasSettled) {
  // Uses the plain PaintingScene, since the Palette fixture would already have waited for the
  // card.
  PaintingScene s;
  s.start();
  s.wait(0.1f);
  // The camera is still flying in: what lies under the pointer now is not
  // what the player aimed at.
  s.tap(PaintingScene::overSwatch(0));
  s.tap(PaintingScene::overToolButton());
  EXPECT_TRUE(s.apc->gradientColor.empty());
  EXPECT_EQ(s.apc->actualBrush, Brush::Roller);
  s.waitForCard();
  // The same tap now works, which shows that the earlier one was ignored for its timing and not
  // for its aim.
  s.tap(PaintingScene::overSwatch(0));
  EXPECT_EQ(s.apc->gradientColor.size(), 1u);
}

// Three taps on one swatch: the first adds its colour, the second comes too soon and does nothing,
// and the third, 0.4 s later, takes the colour out again. Without the pause, a quick double tap
// would undo the pick.
TEST(Palette, ASwatchIgnoresThePointerBrieflyAfterAPick) {
  Palette s;
  s.tap(PaintingScene::overSwatch(0));
  s.tap(PaintingScene::overSwatch(0));
  EXPECT_EQ(s.apc->gradientColor.size(), 1u);
  s.wait(0.4f);
  s.tap(PaintingScene::overSwatch(0));
  EXPECT_TRUE(s.apc->gradientColor.empty());
}

// The brush in hand decides where a pick goes. With the roller, swatch 0 enters the gradient; with
// the pencil, swatch 2 becomes the single colour, and the gradient stays ready for the roller.
TEST(Palette, LineBrushesTakeTheSingleColourAndKeepTheGradient) {
  Palette s;
  s.pick(0);
  s.tap(PaintingScene::overToolButton());
  EXPECT_EQ(s.apc->actualBrush, Brush::Pencil);
  s.pick(2);
  EXPECT_EQ(s.apc->actualColor(), s.colourOf(2));
  ASSERT_EQ(s.apc->gradientColor.size(), 1u);
  EXPECT_EQ(s.apc->gradientColor[0], s.colourOf(0));
}

TEST(Palette, TheToolButtonCyclesFourBrushes) {
  Palette s;
  Object* clearer = s.scene->createObject("Clear");
  s.apc->Clearer = clearer;
  // Five presses for four brushes: the scene starts with the roller, and the last press checks
  // that the cycle wraps round to the pencil.
  const Brush want[] = {Brush::Pencil, Brush::Pastel, Brush::Marker, Brush::Roller, Brush::Pencil};
  for (Brush b : want) {
    s.tap(PaintingScene::overToolButton());
    EXPECT_EQ(s.apc->actualBrush, b);
    EXPECT_EQ(clearer->activeSelf(), b == Brush::Roller);
    // The Brush value is used as the index into Tool, so the enum and the tool objects must keep
    // the same order.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.apc->Tool[i]->activeSelf(), i == static_cast<int>(b)) << i;
    }
  }
}

TEST(Palette, TheStripShowsTheGradientUpToItsLastPixel) {
  Palette s;
  Texture& strip = *s.aca->tex;
  const Colour red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  s.aca->SetGradient();
  // An empty gradient gives a white strip, and a single colour fills it from end to end.
  for (int x : {0, 255, 510}) EXPECT_EQ(strip.getPixel(x, 0), Colour::white());
  s.apc->gradientColor = {red};
  s.aca->SetGradient();
  for (int x : {0, 255, 510}) EXPECT_EQ(strip.getPixel(x, 0), red);
  s.apc->gradientColor = {red, green, blue};
  s.aca->SetGradient();
  EXPECT_EQ(strip.getPixel(0, 0), red);
  EXPECT_EQ(strip.getPixel(256, 0), green);
  // With three colours, green is pure at x = 256 and blends into blue over the second half. At x =
  // 510 the blue share is 2 * 510 / 512 - 1, about 0.992, so it does not quite reach 1. Both sides
  // are compared as bytes, the precision that matters for a pixel.
  EXPECT_EQ(toByte(strip.getPixel(510, 0).b), toByte(2 * 510 / 512.0f - 1));
  EXPECT_EQ(s.aca->mat->texture("_SecondTex"), s.aca->tex);
}

}  // namespace
}  // namespace pindora
