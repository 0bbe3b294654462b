// The stencil sequence: open areas, the completion rule, card, camera and
// sound motion, and the end of the picture.

#include <gtest/gtest.h>

#include <vector>

#include "canvas/PaintingScene.h"
#include "stencils/StencilManager.h"

namespace pindora {
namespace {

using test::Band;
using test::PaintingOptions;
using test::PaintingScene;

// Colours every open pixel of band b except the first `keep` of them.
void colourAllBut(PaintingScene& s, Band b, int keep) {
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      if (keep > 0) {
        --keep;
        continue;
      }
      s.picture->setPixel(x, y, Colour{0.2f, 0.6f, 0.2f, 1});
    }
  }
}

TEST(StencilManager, CountsOpenAreasAndHandsOverTheFirstMask) {
  PaintingScene s;
  s.start();
  s.wait(PaintingScene::kDt);
  ASSERT_EQ(s.sm->StSpace.size(), 3u);
  EXPECT_EQ(s.sm->StSpace[0], 177 * 368);
  EXPECT_EQ(s.sm->StSpace[1], 160 * 368);
  EXPECT_EQ(s.sm->StSpace[2], 144 * 368);
  EXPECT_EQ(s.canvas->StencilTexture, s.masks[0]);
  EXPECT_EQ(s.canvas->allStColor.size(), static_cast<size_t>(512 * 384));
  EXPECT_TRUE(s.sm->Palitra[0]->activeSelf());
  EXPECT_FALSE(s.sm->Palitra[1]->activeSelf());
}

TEST(StencilManager, DoneWithNineWhitePixelsLeftNotWithTen) {
  PaintingScene s;
  s.start();
  s.waitForCard();
  s.apc->OnMarkerDown();  // pencil: the tap below paints a dab inside the band
  colourAllBut(s, s.options.bands[0], 10);
  s.tap(PaintingScene::over(150, 300));
  EXPECT_EQ(s.sm->CP, 10);
  EXPECT_EQ(s.sm->actualStencil, 0);
  s.picture->setPixel(23, 8, Colour{0, 0, 0, 1});
  s.tap(PaintingScene::over(150, 300));
  EXPECT_EQ(s.sm->CP, 9);
  EXPECT_EQ(s.sm->actualStencil, 1);
  EXPECT_EQ(s.canvas->StencilTexture, s.masks[1]);
  EXPECT_FALSE(s.sm->Palitra[0]->activeSelf());
  EXPECT_TRUE(s.sm->Palitra[1]->activeSelf());
  EXPECT_TRUE(s.shield->activeSelf());
  EXPECT_NEAR(s.sm->Timer, 1, 0.02f);  // one frame has run since the release
}

TEST(StencilManager, ATinyStencilIsDoneAtTheFirstStrokeEnd) {
  PaintingOptions opt;
  opt.bands = {{100, 103, 50, 53}, {200, 300}};
  PaintingScene s(opt);
  s.start();
  s.waitForCard();
  EXPECT_EQ(s.sm->StSpace[0], 9);
  s.tap(PaintingScene::over(400, 300));
  EXPECT_EQ(s.sm->actualStencil, 1);
}

TEST(StencilManager, CardsCameraAndPaperSoundFollowThePhases) {
  PaintingOptions opt;
  opt.paperPitch = 1;
  PaintingScene s(opt);
  std::vector<float> pitches;
  uint64_t plays = 0;
  auto run = [&](float seconds) {
    for (float t = 0; t < seconds; t += PaintingScene::kDt) {
      s.wait(PaintingScene::kDt);
      if (s.paper->playCount() != plays) {
        plays = s.paper->playCount();
        pitches.push_back(s.paper->pitch);
      }
    }
  };
  s.start();
  Object* first = s.sm->AllStencil[0].get();
  const Vec3 startPos = first->position();
  run(0.25f);
  // Only the first card is out; the others wait hidden for their turn.
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(s.sm->AllStencil[1]->activeSelf());
  EXPECT_FALSE(s.sm->AllStencil[2]->activeSelf());
  // The first card waits a moment while the camera flies; the palette takes
  // no press while it moves.
  EXPECT_EQ(first->position(), startPos);
  EXPECT_TRUE(s.camBlock->activeSelf());
  EXPECT_LT(s.cam->position().y, 12.0f);
  EXPECT_FALSE(s.apc->takesPress());
  // Within a second and a half all has settled: card down, camera landed.
  run(1.25f);
  EXPECT_EQ(first->position(), Vec3(0));
  EXPECT_EQ(s.cam->position(), s.drawPos->position());
  EXPECT_TRUE(s.apc->takesPress());
  EXPECT_FALSE(s.shield->activeSelf());
  EXPECT_FALSE(s.camBlock->activeSelf());
  const Vec3 rest = first->eulerAngles();
  EXPECT_NEAR(rest.x, 90, 1e-3);
  for (int i = 0; i < 3; ++i) {
    s.sm->CheckSpace(0);
    plays = s.paper->playCount();
    pitches.push_back(s.paper->pitch);
    run(0.5f);
    // While the finished card flies off the camera pulls back; the next
    // card still waits.
    EXPECT_GT(s.cam->position().y, 10.2f) << "stencil " << i;
    if (i < 2) {
      EXPECT_FALSE(s.sm->AllStencil[i + 1]->activeSelf()) << "stencil " << i;
    }
    run(1.5f);
    // Then it sets off, shown.
    if (i < 2) {
      EXPECT_TRUE(s.sm->AllStencil[i + 1]->activeSelf()) << "stencil " << i;
    }
  }
  const std::vector<float> want{0.9f, 1.1f, 1.0f, 1.2f, 1.1f, 1.3f};
  ASSERT_EQ(pitches.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(pitches[i], want[i], 1e-5) << i;
  // The last card flew off without an arrival sound; the sequence is over.
  EXPECT_EQ(s.sm->actualStencil, 3);
  EXPECT_FALSE(s.sm->enabled());
  EXPECT_EQ(s.canvas->StencilTexture, s.masks[2]);
  for (auto& p : s.sm->Palitra) EXPECT_FALSE(p->activeSelf());
  // A stroke that still ends after the last stencil changes nothing.
  s.sm->CheckSpace(0);
  EXPECT_EQ(s.sm->actualStencil, 3);
  EXPECT_EQ(s.sm->CP, 0);
}

TEST(StencilManager, ACardStartingAtTheOriginRestsAtOnce) {
  PaintingScene s;
  s.sm->AllStencil[0]->setPosition(Vec3(0));
  s.start();
  s.wait(2.1f);
  const Vec3 e = s.sm->AllStencil[0]->eulerAngles();
  EXPECT_EQ(s.sm->AllStencil[0]->position(), Vec3(0));
  EXPECT_NEAR(e.x, 90, 1e-3);
  EXPECT_FALSE(s.shield->activeSelf());
}

}  // namespace
}  // namespace pindora
