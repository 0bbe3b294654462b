#include "stencils/PicturePulsation.h"

#include <gtest/gtest.h>

#include "platform/render.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

struct PulseScene : test::SceneFixture {
  TexturePtr picture = std::make_shared<Texture>(40, 3);
  TexturePtr overlay = std::make_shared<Texture>(40, 3);
  PicturePulsation* pp = nullptr;
  SpriteRenderer* sr = nullptr;

  explicit PulseScene(float speed = 4) {
    std::vector<Colour> white(40 * 3, Colour::white());
    picture->setPixels(white);
    picture->setPixel(30, 1, {1, 0, 0, 1});
    picture->setPixel(31, 1, {1, 1, 1, 0.5f});  // not white: alpha differs
    scene->beginBuild();
    Object* o = scene->createObject("Overlay");
    sr = o->add<SpriteRenderer>();
    sr->sprite = makeSprite(overlay);
    sr->colour = {0.2f, 0.4f, 0.6f, 1};
    pp = o->add<PicturePulsation>();
    pp->Picture = picture;
    pp->PulsationSpeed = speed;
    scene->finishBuild();
  }
};

TEST(PicturePulsation, OverlayShowsOnlyWhitePixelsRightOfColumn20) {
  PulseScene s;
  EXPECT_EQ(s.sr->colour.a, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool shown = x > 20 && !(y == 1 && (x == 30 || x == 31));
      EXPECT_EQ(s.overlay->getPixel(x, y).a, shown ? 1.0f : 0.0f) << x << "," << y;
    }
  }
  // Colour channels are the picture's; only alpha is masked.
  EXPECT_EQ(s.overlay->getPixel(30, 1), (Colour{1, 0, 0, 0}));

  // A later stroke paints over a white pixel: the next update hides it.
  s.picture->setPixel(25, 0, {0, 0, 1, 1});
  s.pp->PulseUpdate();
  EXPECT_EQ(s.overlay->getPixel(25, 0).a, 0);
  EXPECT_EQ(s.overlay->getPixel(26, 0).a, 1);
}

TEST(PicturePulsation, UpdateCarriesOnlyWhatTheStrokesWrote) {
  PulseScene s;
  s.overlay->takeUploadRect();
  // Two strokes' worth of writes, one of them white again over red.
  s.picture->setPixels(33, 0, 2, 2, std::vector<Colour>(4, {0, 1, 0, 1}));
  s.picture->setPixel(30, 1, Colour::white());
  s.pp->PulseUpdate();
  EXPECT_EQ(s.overlay->takeUploadRect(), (Rect{30, 0, 5, 2}));
  EXPECT_EQ(s.overlay->getPixel(30, 1), Colour::white());
  EXPECT_EQ(s.overlay->getPixel(33, 0), (Colour{0, 1, 0, 0}));
  EXPECT_EQ(s.overlay->getPixel(36, 0).a, 1);
  // Nothing written since: nothing to carry.
  s.pp->PulseUpdate();
  EXPECT_TRUE(s.overlay->takeUploadRect().empty());

  // Another picture is mirrored whole.
  auto other = std::make_shared<Texture>(40, 3);
  other->setPixels(std::vector<Colour>(120, {1, 0, 0, 1}));
  s.pp->Picture = other;
  s.pp->PulseUpdate();
  EXPECT_EQ(s.overlay->takeUploadRect(), (Rect{0, 0, 40, 3}));
  EXPECT_EQ(s.overlay->getPixel(36, 0).a, 0);
}

// Speed 4 and frames of 1/64 s: one period of the pulse is 16 frames.
float expectedAlpha(int frame) {
  if (frame <= 16) return 0;  // the silent start
  const float p = ((frame - 16) % 32) / 16.0f;
  return p <= 1 ? p : 2 - p;
}

TEST(PicturePulsation, SilentThenFadesInAndOutAndRepeatsWithoutPause) {
  PulseScene s;
  s.frames(5, 1.0f / 64);
  s.sr->colour.a = 0.7f;
  s.pp->ActivatePulsation();
  EXPECT_EQ(s.sr->colour.a, 0);
  for (int frame = 1; frame <= 100; ++frame) {
    s.frames(1, 1.0f / 64);
    ASSERT_FLOAT_EQ(s.sr->colour.a, expectedAlpha(frame)) << "frame " << frame;
  }
  EXPECT_EQ(s.sr->colour.r, 0.2f);
  EXPECT_EQ(s.sr->colour.g, 0.4f);
  EXPECT_EQ(s.sr->colour.b, 0.6f);
}

TEST(PicturePulsation, DeactivatedOverlayStaysHidden) {
  PulseScene s;
  s.pp->ActivatePulsation();
  s.frames(24, 1.0f / 64);
  ASSERT_GT(s.sr->colour.a, 0);
  s.pp->DesactivatePulsation();
  EXPECT_EQ(s.sr->colour.a, 0);
  s.frames(40, 1.0f / 64);
  EXPECT_EQ(s.sr->colour.a, 0);

  // Switched on again, it starts over with the silent period.
  s.pp->ActivatePulsation();
  s.frames(16, 1.0f / 64);
  EXPECT_EQ(s.sr->colour.a, 0);
  s.frames(1, 1.0f / 64);
  EXPECT_FLOAT_EQ(s.sr->colour.a, 1.0f / 16);
}

}  // namespace
}  // namespace pindora
