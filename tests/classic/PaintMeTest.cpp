// The classic canvas and its cursor: dabs and lines without a card, the
// roller's band and its direction rule, the mask of a laid card, and the
// brush objects riding under the pointer.

#include <gtest/gtest.h>

#include "classic/ClassicScene.h"
#include "classic/PaintMe.h"
#include "classic/Pen.h"

namespace pindora {
namespace {

using test::ClassicScene;

const Colour kRed{1, 0, 0, 1};
const Colour kBlue{0, 0, 1, 1};

int countNot(const Texture& t, const Colour& c) {
  int n = 0;
  for (const Colour& p : t.getPixels()) n += p != c;
  return n;
}

int countOf(const Texture& t, const Colour& c) {
  int n = 0;
  for (const Colour& p : t.getPixels()) n += p == c;
  return n;
}

// Lattice points within distance R of a lattice point: a dab's pixels.
int discPixels(int R) {
  int n = 0;
  for (int dx = -R; dx <= R; ++dx) {
    for (int dy = -R; dy <= R; ++dy) n += dx * dx + dy * dy <= R * R;
  }
  return n;
}

struct Classic : ClassicScene {
  Classic() { start(); }
  // Picks a brush through the panel as the player does: tools, then brush.
  void pick(Brush b) {
    pc->OnMarkerDown(b);
    pc->OnMarkerDown(b);
  }
};

TEST(PaintMe, StartsOnWhatThePictureHolds) {
  ClassicScene s;
  s.picture->setPixel(10, 10, kRed);
  s.start();
  EXPECT_EQ(s.picture->getPixel(10, 10), kRed);
  EXPECT_FALSE(s.canvas->HasAStencil);
  EXPECT_EQ(s.canvas->tex, s.picture);
}

TEST(PaintMe, EachBrushDabsItsRadiusAndTheRollerNothing) {
  struct Case {
    Brush brush;
    int radius;  // 0: no dab
    Colour colour;
  };
  const Case cases[] = {{Brush::Pencil, 3, kBlue},
                        {Brush::Pastel, 10, kBlue},
                        {Brush::Marker, 25, kBlue},
                        {Brush::Eraser, 15, Colour::white()},
                        {Brush::Roller, 0, kBlue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.brush));
    Classic s;
    // Red paper, so that the eraser's white shows.
    s.picture->setPixels(std::vector<Colour>(ClassicScene::kW * ClassicScene::kH, kRed));
    s.pc->gradientColor = {kBlue};
    s.pick(c.brush);
    s.pc->SetColor(kBlue);
    s.tap(ClassicScene::over(200, 200));
    EXPECT_EQ(countOf(*s.picture, c.colour), c.radius ? discPixels(c.radius) : 0);
  }
}

TEST(PaintMe, EveryDragEventDrawsFromThePreviousOne) {
  Classic s;
  s.pick(Brush::Pencil);
  s.pc->SetColor(kBlue);
  s.frame(ClassicScene::over(100, 100), true);
  for (int x = 101; x <= 110; ++x) {
    s.frame(ClassicScene::over(x, 100), true);
    ASSERT_EQ(s.canvas->PreviousPixelCenter, (IVec2{x, 100}));
  }
  // One disc per event, the last on 109, whose pixels reach two further.
  EXPECT_EQ(s.picture->getPixel(111, 100), kBlue);
  EXPECT_EQ(s.picture->getPixel(112, 100), Colour::white());
}

TEST(PaintMe, RollerFirstMoveOfOnePixelLeavesTheDirectionOpen) {
  Classic s;
  s.pick(Brush::Roller);
  s.pc->gradientColor = {kRed, kBlue};
  s.frame(ClassicScene::over(200, 200), true);
  s.frame(ClassicScene::over(201, 200), true);
  EXPECT_FALSE(s.canvas->DirectionIsChosen);
  EXPECT_EQ(countNot(*s.picture, Colour::white()), 0);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{201, 200}));
  // The next longer move fixes it: up, so the runs lie along rows.
  s.frame(ClassicScene::over(202, 230), true);
  EXPECT_TRUE(s.canvas->DirectionIsChosen);
  EXPECT_TRUE(s.canvas->RollerDirection);
  EXPECT_EQ(s.picture->getPixel(105, 210), kRed);  // entry 0 at the left end
  EXPECT_GT(countNot(*s.picture, Colour::white()), 191 * 29);
  s.frame(ClassicScene::over(202, 230), false);
  EXPECT_FALSE(s.canvas->DirectionIsChosen);
}

TEST(PaintMe, VerticalBandIgnoresASidewaysMoveWhileTheAnchorFollows) {
  Classic s;
  s.pick(Brush::Roller);
  s.pc->gradientColor = {kRed};
  s.frame(ClassicScene::over(200, 100), true);
  s.frame(ClassicScene::over(200, 140), true);
  const int band = countOf(*s.picture, kRed);
  EXPECT_EQ(band, 191 * 40);
  s.frame(ClassicScene::over(260, 140), true);
  EXPECT_EQ(countOf(*s.picture, kRed), band);
  EXPECT_TRUE(s.canvas->RollerDirection);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{260, 140}));
  // Going on upward paints from the moved anchor.
  s.frame(ClassicScene::over(260, 150), true);
  EXPECT_EQ(s.picture->getPixel(260, 145), kRed);
}

TEST(PaintMe, ColoursAddedDuringAStrokeShowFromTheNextEvent) {
  Classic s;
  s.pick(Brush::Roller);
  s.frame(ClassicScene::over(200, 100), true);
  s.frame(ClassicScene::over(200, 120), true);
  EXPECT_TRUE(s.canvas->DirectionIsChosen);
  EXPECT_EQ(countNot(*s.picture, Colour::white()), 0);  // no colours yet
  s.pc->AddColorInGradient(kBlue);
  s.frame(ClassicScene::over(200, 130), true);
  EXPECT_EQ(countOf(*s.picture, kBlue), 191 * 10);
}

TEST(PaintMe, WithoutACardDabsAndLinesNeverTouchTheStencil) {
  Classic s;
  // A fully covering card that is not laid: the flag is what counts.
  auto card = std::make_shared<Texture>(ClassicScene::kW, ClassicScene::kH);
  card->setPixels(std::vector<Colour>(ClassicScene::kW * ClassicScene::kH, {0, 1, 0, 1}));
  s.canvas->StencilTexture = card;
  s.canvas->allStColor = card->getPixels();
  const std::vector<Colour> before = card->getPixels();
  for (Brush b : {Brush::Marker, Brush::Eraser, Brush::Roller}) {
    s.pick(b);
    s.pc->SetColor(kBlue);
    s.pc->gradientColor = {kRed};
    s.stroke(
        {ClassicScene::over(150, 100), ClassicScene::over(150, 160), ClassicScene::over(250, 170)});
  }
  EXPECT_GT(countNot(*s.picture, Colour::white()), 0);
  EXPECT_EQ(card->getPixels(), before);
  EXPECT_EQ(s.canvas->allStColor, before);
}

TEST(PaintMe, ALaidCardTakesThePaintWhereItCovers) {
  Classic s;
  s.canvas->HasAStencil = true;
  s.canvas->StencilTexture = s.masks[0];
  s.canvas->allStColor = s.masks[0]->getPixels();
  s.pick(Brush::Roller);
  s.pc->gradientColor = {kRed};
  // Card 0 is open on columns 50 to 149 only.
  s.stroke({ClassicScene::over(150, 100), ClassicScene::over(150, 200)});
  EXPECT_EQ(s.picture->getPixel(100, 150), kRed);
  EXPECT_EQ(s.picture->getPixel(200, 150), Colour::white());
  EXPECT_EQ(s.masks[0]->getPixel(200, 150), kRed);
  EXPECT_EQ(s.canvas->allStColor[200 + 150 * ClassicScene::kW], kRed);
}

TEST(PaintMe, DragWhoseRayMissesPaintsNothingAndKeepsTheAnchor) {
  Classic s;
  s.pick(Brush::Marker);
  s.frame(ClassicScene::over(300, 100), true);
  const int dab = countNot(*s.picture, Colour::white());
  // Below the picture nothing is hit; mapping the world origin would draw a
  // line to the middle of the picture.
  s.frame(Vec2(500, -50), true);
  EXPECT_EQ(countNot(*s.picture, Colour::white()), dab);
  EXPECT_EQ(s.canvas->PreviousPixelCenter, (IVec2{300, 100}));
  s.frame(ClassicScene::over(300, 140), true);
  EXPECT_EQ(s.picture->getPixel(300, 120), Colour::black());
}

float turnFrom(const Object* o, Vec3 euler) {
  return angleBetween(o->rotation(), fromEuler(euler));
}

TEST(Pen, ShowsTheCurrentBrushUnderThePointerTiltedByWhereItIs) {
  Classic s;
  for (int i : {0, 1, 2}) EXPECT_FALSE(s.cursors[i]->activeSelf());  // eraser, pencil, pastel
  s.pick(Brush::Pastel);
  // Picture pixel (356, 292) is world (1, z 1).
  s.frame(ClassicScene::over(356, 292), true);
  Object* pastel = s.cursors[2];
  EXPECT_TRUE(pastel->activeSelf());
  EXPECT_NEAR(pastel->position().x, 1.005f, 0.01f);
  EXPECT_NEAR(pastel->position().z, 1.005f, 0.01f);
  EXPECT_FLOAT_EQ(pastel->position().y, 0.5f);
  EXPECT_LT(turnFrom(pastel, Vec3(1.005f * 15 - 15, 0, 1.005f * 45)), 0.1f);
  s.frame(ClassicScene::over(356, 292), false);
  EXPECT_FALSE(pastel->activeSelf());
}

TEST(Pen, RollerShowsOnceTheStrokeHasADirectionAndLiesAcrossIt) {
  Classic s;
  s.pick(Brush::Roller);
  Object* roller = s.cursors[4];
  s.frame(ClassicScene::over(256, 192), true);
  EXPECT_FALSE(roller->activeSelf());
  s.frame(ClassicScene::over(257, 192), true);
  EXPECT_FALSE(roller->activeSelf());
  // Up by 50 pixels: half a unit along z; the drum turns with it.
  const Quat drumBefore = s.drum->localRotation();
  s.frame(ClassicScene::over(257, 242), true);
  EXPECT_TRUE(roller->activeSelf());
  EXPECT_LT(turnFrom(roller, Vec3(0.015f * -30, 90, 0)), 0.1f);
  EXPECT_NEAR(angleBetween(drumBefore, s.drum->localRotation()), 0, 0.1f);  // x barely moved
  // Sideways: the vertical band takes the x move for the drum.
  s.frame(ClassicScene::over(297, 242), true);
  EXPECT_NEAR(angleBetween(drumBefore, s.drum->localRotation()), 0.4f * 240, 0.5f);
  s.frame(ClassicScene::over(297, 242), false);
  EXPECT_FALSE(roller->activeSelf());
}

TEST(Pen, StaysWhereItWasWhenTheRayHitsNothing) {
  Classic s;
  s.pick(Brush::Marker);
  s.frame(ClassicScene::over(400, 300), true);
  const Vec3 there = s.cursors[3]->position();
  s.frame(Vec2(500, -50), true);
  EXPECT_EQ(s.cursors[3]->position(), there);
}

}  // namespace
}  // namespace pindora
