// The autoplay bot on a three-stencil picture of its own: it starts from the
// menu, picks only colours it may, paints every open pixel, waits for the
// diamonds, and gives up with a reason on a stencil that cannot be finished.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/DiamondMoving.h"
#include "stencils/StencilManager.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 512, kH = 384;
const Colour kCovered{0.2f, 0.2f, 0.2f, 1};

using Shape = std::function<bool(int x, int y)>;

bool inDisc(int x, int y) {
  return (x - 180) * (x - 180) + (y - 200) * (y - 200) <= 110 * 110;
}
// Four 10 x 10 squares near the corners of the sheet.
bool inSquare(int x, int y) {
  for (int sx : {40, 480}) {
    for (int sy : {20, 350}) {
      if (x >= sx && x < sx + 10 && y >= sy && y < sy + 10) return true;
    }
  }
  return false;
}
bool inSheet(int x, int y) {
  return x >= 30 && x < 500 && y >= 10 && y < 374;
}

void writeTexture(const fs::path& file, const Shape& open) {
  Texture t(kW, kH);
  std::vector<Colour> px(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) px[x + y * kW] = open(x, y) ? Colour::clear() : kCovered;
  }
  t.setPixels(px);
  std::string e;
  ASSERT_TRUE(savePng(t, file.string(), &e)) << e;
}

void writeWhite(const fs::path& file) {
  Texture t(kW, kH);
  t.setPixels(std::vector<Colour>(kW * kH, Colour::white()));
  ASSERT_TRUE(savePng(t, file.string()));
}

// The scene file and its textures in a folder of their own; the third
// stencil is given.
std::string makeScene(const std::string& name, const Shape& third) {
  fs::path dir = fs::path(PINDORA_BINARY_DIR) / "autoplay-data" / name;
  fs::create_directories(dir);
  fs::copy_file(fs::path(PINDORA_SOURCE_DIR) / "tests/autoplay/data/picture.json",
                dir / "picture.json", fs::copy_options::overwrite_existing);
  for (const char* f : {"picture.png", "white.png", "pulse.png"}) writeWhite(dir / f);
  writeTexture(dir / "mask0.png", inDisc);
  writeTexture(dir / "mask1.png",
               [](int x, int y) { return inSheet(x, y) && !inDisc(x, y) && !inSquare(x, y); });
  writeTexture(dir / "mask2.png", third);
  return (dir / "picture.json").string();
}

RunnerOptions options(const std::string& scene) {
  RunnerOptions o;
  o.scene = scene;
  o.seed = 7;
  o.width = kW + 100;
  o.height = kH;
  return o;
}

StencilManager& stencils(Runner& r) {
  return *r.scene().find("Drawing")->get<StencilManager>();
}

void expectColoured(Runner& r, const std::vector<Shape>& shapes) {
  StencilManager& sm = stencils(r);
  const Texture& pic = *sm.APM->tex;
  int white = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      bool open = std::any_of(shapes.begin(), shapes.end(), [&](auto& s) { return s(x, y); });
      if (open && pic.getPixel(x, y) == Colour::white()) ++white;
    }
  }
  // Each stencil may leave up to 9 open pixels white.
  EXPECT_LE(white, 9 * static_cast<int>(shapes.size()));
}

TEST(Autoplay, ColoursThePictureFromTheMenuToTheLastDiamond) {
  Runner r(options(makeScene("full", inSquare)));
  std::ostringstream err;
  ASSERT_TRUE(r.start(err)) << err.str();

  Autoplay bot(r);
  ASSERT_TRUE(bot.playToEnd()) << bot.error();
  const AutoplayStats& st = bot.stats();
  EXPECT_EQ(st.level, 1);
  EXPECT_EQ(st.stencils, 3);
  EXPECT_GE(st.strokes, 3);
  EXPECT_LT(st.strokes, 30);
  EXPECT_GT(st.seconds, 3.0);

  StencilManager& sm = stencils(r);
  EXPECT_EQ(sm.actualStencil, 3);
  EXPECT_TRUE(r.scene().find("GamePlay/FinalButtons")->activeInHierarchy());
  expectColoured(r, {inDisc, inSquare, [](int x, int y) {
                       return inSheet(x, y) && !inDisc(x, y) && !inSquare(x, y);
                     }});

  // Red and green; blue, yellow and cyan before the red used already; orange.
  // Never the locked pink, nor white.
  const auto& used = r.scene().findWithTag("CrazyDiamond")->get<CrazyDiamond>()->ColorCollector;
  EXPECT_EQ(used.size(), 6u);
  const Colour pink{1, 128 / 255.0f, 192 / 255.0f, 1};
  EXPECT_EQ(std::count(used.begin(), used.end(), pink), 0);
  EXPECT_EQ(std::count(used.begin(), used.end(), Colour::white()), 0);
  // Every diamond has landed and paid.
  EXPECT_TRUE(r.scene().findComponents<DiamondMoving>().empty());
  EXPECT_EQ(r.store().getInt("Money"), 300);
  EXPECT_EQ(st.money, 300);
  EXPECT_EQ(r.scene().find("GamePlay/Money/Label")->get<UiText>()->text, "300");
  EXPECT_EQ(describe(st).substr(0, 20), "level 1: 3 stencils,");
  EXPECT_NE(describe(st).find(", " + std::to_string(st.whiteLeft) + " white pixel"),
            std::string::npos)
      << describe(st);
}

// What the contact sheet shows: the painted sheet with the line art laid
// over it by its strength.
TEST(Autoplay, TheFinishedPictureIsThePaintUnderTheLines) {
  Runner r(options(makeScene("finished", inSquare)));
  std::ostringstream err;
  ASSERT_TRUE(r.start(err)) << err.str();
  Autoplay bot(r);
  ASSERT_TRUE(bot.playToEnd()) << bot.error();

  auto lines = std::make_shared<Texture>(kW, kH);
  lines->setPixel(100, 200, Colour{0, 0, 0, 1});
  lines->setPixel(101, 200, Colour{0, 0, 0, 0.5f});
  const Texture& paint = *stencils(r).APM->tex;
  // In the game the line art is the Drawing's sibling in its level.
  Object* level = r.scene().createObject("Level");
  r.scene().find("Drawing")->setParent(level);
  r.scene().createObject("Line", level)->add<SpriteRenderer>()->sprite = makeSprite(lines);

  const TexturePtr picture = finishedPicture(r.scene());
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), kW);
  ASSERT_EQ(picture->height(), kH);
  EXPECT_EQ(picture->getPixel(180, 200), paint.getPixel(180, 200));
  EXPECT_EQ(picture->getPixel(100, 200), (Colour{0, 0, 0, 1}));
  const Colour under = paint.getPixel(101, 200), half = picture->getPixel(101, 200);
  EXPECT_NEAR(half.r, under.r / 2, 0.01f);
  EXPECT_NEAR(half.g, under.g / 2, 0.01f);
}

TEST(Autoplay, DrivesAWindowFrameByFrame) {
  // As a window would: the bot sets the pointer, the window runs the frame.
  Runner r(options(makeScene("window", inSquare)));
  std::ostringstream err;
  ASSERT_TRUE(r.start(err)) << err.str();
  Autoplay bot(r);
  int frames = 0;
  while (bot.drive(r.scene()) == Autoplay::Status::Running && frames < 100000) {
    r.frame();
    ++frames;
  }
  ASSERT_EQ(bot.status(), Autoplay::Status::Done) << bot.error();
  EXPECT_EQ(stencils(r).actualStencil, 3);
  EXPECT_EQ(r.store().getInt("Money"), 300);
}

TEST(Autoplay, ThePlayersClickReachesTheEndScreenOnceTheBotIsDone) {
  // As a window does it: each frame the player's input first, then the bot.
  Runner r(options(makeScene("handback", inSquare)));
  std::ostringstream err;
  ASSERT_TRUE(r.start(err)) << err.str();
  Autoplay bot(r);
  Vec2 player{5, 5};
  bool down = false;
  auto frame = [&] {
    r.scene().setPointer(player, down);
    bot.drive(r.scene());
    r.frame();
  };
  for (int i = 0; i < 100000 && bot.status() == Autoplay::Status::Running; ++i) frame();
  ASSERT_EQ(bot.status(), Autoplay::Status::Done) << bot.error();

  UiButton* next = nullptr;
  for (UiButton* b : r.scene().findComponents<UiButton>()) {
    if (b->isActiveAndEnabled() && b->object().path() == "GamePlay/FinalButtons/Next") next = b;
  }
  ASSERT_NE(next, nullptr);
  player = next->screenRect().centre();
  down = true;
  frame();
  down = false;
  frame();
  // The last level's next button asks for the chooser.
  EXPECT_EQ(r.store().getInt("Scene"), 2) << "the click on next was lost";
}

TEST(Autoplay, GivesUpOnAStencilThatCannotBeFinished) {
  // Twenty open pixels in the top row, which no stroke ever reaches.
  Runner r(
      options(makeScene("stuck", [](int x, int y) { return y == kH - 1 && x >= 100 && x < 120; })));
  std::ostringstream err;
  ASSERT_TRUE(r.start(err)) << err.str();
  AutoplayLimits limits;
  limits.strokesPerStencil = 12;
  Autoplay bot(r, limits);
  EXPECT_FALSE(bot.playToEnd());
  EXPECT_EQ(bot.status(), Autoplay::Status::Failed);
  EXPECT_EQ(bot.error(),
            "stencil 3 of 3 is not done after 12 strokes: 20 open pixels are still white, "
            "the first at (100, 383)");
  EXPECT_EQ(stencils(r).actualStencil, 2);
  EXPECT_FALSE(r.pointerDown());
}

}  // namespace
}  // namespace pindora
