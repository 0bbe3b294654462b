#include "stencils/Roller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stencils/AutoPaintController.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

const Colour kWhite = Colour::white();
const Colour kA{0.2f, 0.4f, 0.6f, 1};
const Colour kB{0.9f, 0.1f, 0.0f, 1};
const Colour kC{0.0f, 0.7f, 0.3f, 0.5f};

struct RollerScene : test::SceneFixture {
  Roller* roller = nullptr;
  AutoPaintController* apc = nullptr;
  MaterialPtr mat = std::make_shared<Material>();

  RollerScene() {
    scene->beginBuild();
    Object* pc = scene->createObject("PaintController");
    pc->setTag("PaintController");
    apc = pc->add<AutoPaintController>();
    Object* r = scene->createObject("Roller");
    r->setTag("Roller");
    roller = r->add<Roller>();
    roller->mat = mat;
    roller->ColoringSpeed = 1;  // 8 pixel steps per frame of 1/32 s
    apc->rll = roller;
    scene->finishBuild();
    frames(1, kDt);
  }
  static constexpr float kDt = 1.0f / 32;

  void add(const Colour& c) {
    apc->AddColorInGradient(c);
    roller->UpdateGradient();  // as a landing blob does
  }
  void sweepToTheEnd() { frames(70, kDt); }
};

// What the strip stores for a colour: each channel clamped and rounded.
Colour stored(const Colour& c) {
  return {fromByte(toByte(c.r)), fromByte(toByte(c.g)), fromByte(toByte(c.b)),
          fromByte(toByte(c.a))};
}

// The strip drawn in full for g0, g1, g2: each half from both ends inward.
std::vector<Colour> fullStrip(Colour g0, Colour g1, Colour g2) {
  std::vector<Colour> px(512);
  for (int i = 0; i < 128; ++i) {
    const float t = i / 256.0f;
    px[i] = blend(g0, g1, t);
    px[255 - i] = blend(g1, g0, t);
    px[256 + i] = blend(g1, g2, t);
    px[511 - i] = blend(g2, g1, t);
  }
  return px;
}

void expectStrip(const Texture& tex, const std::vector<Colour>& want, const char* what) {
  ASSERT_EQ(tex.width(), 512);
  ASSERT_EQ(tex.height(), 1);
  int bad = 0;
  for (int x = 0; x < 512 && bad < 5; ++x) {
    const Colour got = tex.getPixel(x, 0);
    const Colour exp = stored(want[x]);
    const float d = std::max({std::abs(got.r - exp.r), std::abs(got.g - exp.g),
                              std::abs(got.b - exp.b), std::abs(got.a - exp.a)});
    if (d > 1.01f / 255) {
      ++bad;
      ADD_FAILURE() << what << ": pixel " << x << " is (" << got.r << ", " << got.g << ", " << got.b
                    << ", " << got.a << "), expected (" << exp.r << ", " << exp.g << ", " << exp.b
                    << ", " << exp.a << ")";
    }
  }
}

TEST(Roller, StripIsWhiteWithoutColoursAndShownThroughTheSecondSlot) {
  RollerScene s;
  EXPECT_EQ(s.mat->texture("_SecondTex"), s.roller->tex);
  expectStrip(*s.roller->tex, std::vector<Colour>(512, kWhite), "empty");
  EXPECT_EQ(s.roller->gColor, (std::vector<Colour>{kWhite, kWhite, kWhite}));
}

TEST(Roller, ColoursSweepInFromTheirOwnEnd) {
  RollerScene s;

  // One colour sweeps from the left end; past the middle it has run into white.
  s.add(kA);
  s.frames(4, RollerScene::kDt);  // the front is at 32 pixels
  std::vector<Colour> partial(512, kWhite);
  for (int i = 0; i < 32; ++i) partial[i] = blend(kA, kWhite, i / 256.0f);
  expectStrip(*s.roller->tex, partial, "first colour, mid-sweep");
  s.sweepToTheEnd();
  std::vector<Colour> one(512, kWhite);
  for (int i = 0; i < 512; ++i) one[i] = blend(kA, kWhite, i / 256.0f);
  expectStrip(*s.roller->tex, one, "first colour");

  // The second spreads from the middle both ways.
  s.add(kB);
  s.frames(4, RollerScene::kDt);
  std::vector<Colour> spreading = fullStrip(kA, kWhite, kWhite);
  for (int i = 0; i < 32; ++i) {
    spreading[255 - i] = blend(kB, kA, i / 256.0f);
    spreading[256 + i] = blend(kB, kWhite, i / 256.0f);
  }
  expectStrip(*s.roller->tex, spreading, "second colour, mid-sweep");
  s.sweepToTheEnd();
  std::vector<Colour> two(512);
  for (int i = 0; i < 256; ++i) {
    two[255 - i] = blend(kB, kA, i / 256.0f);
    two[256 + i] = blend(kB, kWhite, i / 256.0f);
  }
  expectStrip(*s.roller->tex, two, "second colour");

  // The third sweeps in from the right end; the left half is the full draw of
  // the two-colour gradient, which the landing completed.
  s.add(kC);
  s.sweepToTheEnd();
  std::vector<Colour> three = fullStrip(kA, kB, kWhite);
  for (int i = 0; i < 256; ++i) three[511 - i] = blend(kC, kB, i / 256.0f);
  expectStrip(*s.roller->tex, three, "third colour");
  EXPECT_EQ(s.roller->gColor, (std::vector<Colour>{kA, kB, kC}));

  // Taking the middle colour out draws the old gradient in full at once, then
  // sweeps the new one in.
  s.apc->RemoveColorFromGradient(kB);
  expectStrip(*s.roller->tex, fullStrip(kA, kB, kC), "removal, at once");
  s.sweepToTheEnd();
  std::vector<Colour> removed(512);
  for (int i = 0; i < 256; ++i) {
    removed[255 - i] = blend(kC, kA, i / 256.0f);
    removed[256 + i] = blend(kC, kWhite, i / 256.0f);
  }
  expectStrip(*s.roller->tex, removed, "after removal");
}

TEST(Roller, WhitePickedColourCountsAsAnEmptyPlace) {
  RollerScene s;
  s.add(kA);
  s.add(kWhite);
  s.sweepToTheEnd();
  // The sweep runs as for one colour, which ends as the full draw would.
  std::vector<Colour> one(512);
  for (int i = 0; i < 512; ++i) one[i] = blend(kA, kWhite, i / 256.0f);
  expectStrip(*s.roller->tex, one, "white second colour");
}

TEST(Roller, ClearGradientTurnsTheStripWhiteAndKeepsTheTimer) {
  RollerScene s;
  s.add(kA);
  s.add(kB);
  s.frames(10, RollerScene::kDt);
  const float timer = s.roller->Timer;
  s.roller->ClearGradient();
  EXPECT_EQ(s.roller->Timer, timer);
  expectStrip(*s.roller->tex, std::vector<Colour>(512, kWhite), "cleared");
  s.frames(3, RollerScene::kDt);
  expectStrip(*s.roller->tex, std::vector<Colour>(512, kWhite), "cleared, next frames");
}

// Once a sweep has run to its end the strip stays as it is: a frame that
// changes nothing must not upload it again, or a still play screen never
// rests.
TEST(Roller, AFinishedSweepUploadsNothingMore) {
  RollerScene s;
  s.add(kA);
  s.add(kB);
  s.sweepToTheEnd();
  const uint64_t version = s.roller->tex->uploadVersion();
  s.frames(5, RollerScene::kDt);
  EXPECT_EQ(s.roller->tex->uploadVersion(), version);
  // A new strip, made after the old one was freed (likely where it lived),
  // is drawn in full.
  const std::vector<Colour> swept = s.roller->tex->getPixels();
  s.mat->textures.erase("_SecondTex");
  s.roller->tex.reset();
  s.roller->tex = std::make_shared<Texture>(512, 1);
  s.frames(1, RollerScene::kDt);
  EXPECT_TRUE(s.roller->tex->getPixels() == swept);
  // A new colour starts a sweep that uploads again.
  const uint64_t drawn = s.roller->tex->uploadVersion();
  s.add(kC);
  s.frames(1, RollerScene::kDt);
  EXPECT_GT(s.roller->tex->uploadVersion(), drawn);
}

}  // namespace
}  // namespace pindora
