// The canvas in its scene: blank start, pointer-to-pixel mapping, the count
// of pixels still to colour, and the press / drag / release of each brush.

#include <gtest/gtest.h>

#include <algorithm>

#include "canvas/AutoPaintMe.h"
#include "canvas/PaintingScene.h"

namespace pindora {
namespace {

using test::PaintingScene;

// Pixels of the picture that are no longer white.
int painted(const Texture& t) {
  int n = 0;
  for (const Colour& c : t.getPixels()) n += c != Colour::white();
  return n;
}

// A canvas with the stencil sequence left off and an all-open mask, for
// strokes without cards or shield.
struct OpenCanvas : PaintingScene {
  OpenCanvas() {
    shield->setActive(false);
    penRoller->setActive(false);
    canvas->setEnabled(true);
    pen->setEnabled(true);
    frame(over(0, 0), false);  // palette start-up
    open = std::make_shared<Texture>(kW, kH);
    canvas->StencilTexture = open;
    canvas->allStColor = open->getPixels();
  }
  TexturePtr open;
};

TEST(AutoPaintMe, StartsFromTheBlankSheet) {
  test::PaintingOptions opt;
  opt.stale = Colour{0.3f, 0.1f, 0.7f, 1};
  PaintingScene s(opt);
  EXPECT_EQ(painted(*s.picture), 0);
  EXPECT_TRUE(s.canvas->HasAStencil);
}

TEST(AutoPaintMe, MapsThePointerOnStraightAndTurnedPictures) {
  struct Case {
    float turn;
    Vec2 pointer;
    IVec2 pixel;
  };
  // Screen (x, y) is world (x / 100 - 2.56, z = y / 100 - 1.92).
  const Case cases[] = {
      {0, {306.5f, 222.5f}, {306, 222}},
      {0, {0.5f, 0.5f}, {0, 0}},
      {180, {306.5f, 222.5f}, {306, 222}},
      // Texture x runs against world z, texture y along world x.
      {90, {306.5f, 222.5f}, {225, 242}},
  };
  for (const Case& c : cases) {
    PaintingScene s;
    s.drawing->setEulerAngles(Vec3(90, c.turn, 0));
    s.scene->setPointer(c.pointer, false);
    EXPECT_EQ(s.canvas->GetPixelCenter(), c.pixel) << "turn " << c.turn;
  }
}

TEST(AutoPaintMe, HitJustOffTheLeftEdgeTruncatesToColumnZero) {
  PaintingScene s;
  Object* table = s.scene->createObject("Table");
  table->setPosition(Vec3(0, -0.5f, 0));
  table->add<BoxCollider>()->size = Vec3(20, 0.1f, 20);
  s.scene->setPointer(Vec2(-0.5f, 100.5f), false);
  EXPECT_EQ(s.canvas->GetPixelCenter().x, 0);
}

TEST(AutoPaintMe, CountsOnlyOpenPureWhiteOpaquePixels) {
  PaintingScene s;
  auto mask = std::make_shared<Texture>(PaintingScene::kW, PaintingScene::kH);
  s.canvas->StencilTexture = mask;
  const int area = 489 * 384;
  EXPECT_EQ(s.canvas->GetWhiteSpace(), area);
  s.picture->setPixel(100, 100, Colour{1, 1, 1, 0.99f});
  mask->setPixel(101, 100, Colour{0, 0, 0, 0.01f});
  s.picture->setPixel(102, 100, Colour{1, 1, 254 / 255.0f, 1});
  s.picture->setPixel(10, 100, Colour{1, 0, 0, 1});  // outside the Paint area
  EXPECT_EQ(s.canvas->GetWhiteSpace(), area - 3);
  mask->setPixels(std::vector<Colour>(PaintingScene::kW * PaintingScene::kH, {0, 0, 0, 1}));
  EXPECT_EQ(s.canvas->GetWhiteSpace(), 0);
  mask->setPixels(std::vector<Colour>(PaintingScene::kW * PaintingScene::kH, Colour::clear()));
  s.picture->setPixels(
      std::vector<Colour>(PaintingScene::kW * PaintingScene::kH, Colour{0, 0, 1, 1}));
  EXPECT_EQ(s.canvas->GetWhiteSpace(), 0);
}

TEST(Gestures, PencilTapLeavesOneDabAndReportsTheCount) {
  OpenCanvas s;
  s.apc->OnMarkerDown();  // pencil
  s.sm->CP = -1;
  s.tap(PaintingScene::over(200, 200));
  EXPECT_EQ(painted(*s.picture), 29);
  EXPECT_EQ(s.sm->CP, 489 * 384 - 29);
}

TEST(Gestures, RollerTapPaintsNothingButStillReports) {
  OpenCanvas s;
  s.apc->gradientColor = {{1, 0, 0, 1}};
  s.sm->CP = -1;
  s.tap(PaintingScene::over(200, 200));
  EXPECT_EQ(painted(*s.picture), 0);
  EXPECT_EQ(s.sm->CP, 489 * 384);
}

TEST(Gestures, RollerStepsOnlyPastTheThreshold) {
  OpenCanvas s;
  s.apc->gradientColor = {{1, 0, 0, 1}};
  s.frame(PaintingScene::over(200, 200), true);
  s.frame(PaintingScene::over(202, 200), true);
  EXPECT_EQ(painted(*s.picture), 0);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{200, 200}));
  s.frame(PaintingScene::over(203, 200), true);
  EXPECT_GT(painted(*s.picture), 0);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{203, 200}));
  // The cursor shows from the second painted step on.
  EXPECT_FALSE(s.penRoller->activeSelf());
  s.frame(PaintingScene::over(213, 200), true);
  EXPECT_TRUE(s.penRoller->activeSelf());
  s.frame(PaintingScene::over(213, 200), false);
  EXPECT_FALSE(s.penRoller->activeSelf());
}

TEST(Gestures, RollerFlipsBelowZeroCosineButNotAtZero) {
  OpenCanvas s;
  s.apc->gradientColor = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  s.frame(PaintingScene::over(200, 200), true);
  const Colour first = s.canvas->gradient.front(), last = s.canvas->gradient.back();
  s.frame(PaintingScene::over(210, 200), true);  // direction (20, 0)
  s.frame(PaintingScene::over(210, 220), true);  // square to it: cosine exactly 0
  EXPECT_EQ(s.canvas->RSide, -1);
  EXPECT_EQ(s.canvas->gradient.front(), first);
  // The direction is now (10, 20); a step of (-10, -4) turns back.
  s.frame(PaintingScene::over(200, 216), true);
  EXPECT_EQ(s.canvas->RSide, 1);
  EXPECT_EQ(s.canvas->gradient.front(), last);
  EXPECT_EQ(s.canvas->gradient.back(), first);
  s.frame(PaintingScene::over(200, 216), false);
  s.frame(PaintingScene::over(300, 100), true);
  EXPECT_EQ(s.canvas->RSide, -1);
}

TEST(Gestures, RollerWithoutColoursOnlyChoosesAnAxis) {
  OpenCanvas s;
  s.frame(PaintingScene::over(200, 200), true);
  s.frame(PaintingScene::over(202, 210), true);
  EXPECT_TRUE(s.canvas->DirectionIsChosen);
  EXPECT_TRUE(s.canvas->RollerDirection);
  s.frame(PaintingScene::over(232, 212), true);
  EXPECT_FALSE(s.canvas->RollerDirection);
  EXPECT_EQ(painted(*s.picture), 0);
  s.frame(PaintingScene::over(232, 212), false);
  EXPECT_FALSE(s.canvas->DirectionIsChosen);
}

TEST(Gestures, ColoursPickedDuringAStrokeWaitForTheNextPress) {
  OpenCanvas s;
  s.apc->gradientColor = {{1, 0, 0, 1}};
  s.frame(PaintingScene::over(200, 200), true);
  s.apc->AddColorInGradient({0, 0, 1, 1});
  s.frame(PaintingScene::over(200, 220), true);
  EXPECT_EQ(s.canvas->gradient.size(), 1u);
  EXPECT_EQ(s.picture->getPixel(200, 210), (Colour{1, 0, 0, 1}));
  s.frame(PaintingScene::over(200, 220), false);
  s.frame(PaintingScene::over(100, 200), true);
  EXPECT_EQ(s.canvas->gradient.size(), 192u);
}

TEST(Gestures, LineBrushesFollowTheCurrentColourAtEachDrag) {
  OpenCanvas s;
  for (int i = 0; i < 3; ++i) s.apc->OnMarkerDown();  // marker
  s.apc->SetColor({0, 1, 0, 1});
  s.frame(PaintingScene::over(100, 100), true);
  s.apc->SetColor({1, 0, 1, 1});
  s.frame(PaintingScene::over(140, 100), true);
  EXPECT_EQ(s.picture->getPixel(100, 75), (Colour{0, 1, 0, 1}));   // the dab's rim
  EXPECT_EQ(s.picture->getPixel(120, 120), (Colour{1, 0, 1, 1}));  // the line, 25 wide
  EXPECT_EQ(s.picture->getPixel(120, 126), Colour::white());
}

TEST(Gestures, DragWhoseRayMissesPaintsNothingAndKeepsTheAnchor) {
  OpenCanvas s;
  s.apc->OnMarkerDown();  // pencil
  s.frame(PaintingScene::over(300, 100), true);
  const int dab = painted(*s.picture);
  // Beyond the picture and the palette strip no collider is hit; mapping the
  // world origin would draw a line to the middle of the picture.
  s.frame(Vec2(300, 700), true);
  EXPECT_EQ(painted(*s.picture), dab);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{300, 100}));
  EXPECT_EQ(s.picture->getPixel(280, 150), Colour::white());
  s.frame(PaintingScene::over(310, 100), true);
  EXPECT_GT(painted(*s.picture), dab);
}

}  // namespace
}  // namespace pindora
