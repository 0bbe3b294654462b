// The game scene as shipped: it builds without a single error, and the three
// states a fresh scene can open in (menu, play, chooser) show what the flow
// components expect to find.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "canvas/AutoPen.h"
#include "canvas/Brush.h"
#include "flow/NextLevelButton.h"
#include "flow/UniversalLevel.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "stencils/ActivatingVictoryMusic.h"
#include "stencils/AutoPaintController.h"
#include "stencils/StencilManager.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

const int kLevels = test::levelFolders(PINDORA_SOURCE_DIR);

class GameSceneTest : public ::testing::Test {
 protected:
  void start() {
    RunnerOptions options;
    options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
    options.seed = 7;
    runner_ = std::make_unique<Runner>(options);
    std::ostringstream err;
    ASSERT_TRUE(runner_->start(err)) << err.str();
    EXPECT_EQ(err.str(), "");
  }

  int run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    return runner_->runScript(in, "test", out, err_);
  }

  Object* find(const std::string& path) { return runner_->scene().find(path); }
  bool activeInHierarchy(const std::string& path) {
    Object* o = find(path);
    return o && o->activeInHierarchy();
  }
  Object* activeDrawing() { return runner_->scene().findWithTag("Drawing"); }

  std::unique_ptr<Runner> runner_;
  std::ostringstream err_;
};

TEST_F(GameSceneTest, FirstStartShowsTheMenuWithEveryLevelBuiltAndIdle) {
  start();
  ASSERT_EQ(run("frames 3\n"), Runner::kOk) << err_.str();
  Store& store = runner_->store();
  EXPECT_EQ(store.getInt("actualLevel"), 0);
  EXPECT_EQ(store.getInt("MaxLevel"), 0);
  EXPECT_EQ(store.getInt("Money"), 0);
  EXPECT_EQ(store.getInt("Scene"), 0);

  EXPECT_TRUE(activeInHierarchy("MenuCanvas"));
  EXPECT_FALSE(activeInHierarchy("PlayCanvas"));
  EXPECT_FALSE(activeInHierarchy("ChooseLevel"));

  // One level object per level, named by its index, only the current one shown,
  // each with its picture side switched off until play.
  auto* ul = find("GamePlay/Levels")->get<UniversalLevel>();
  ASSERT_NE(ul, nullptr);
  ASSERT_EQ(ul->Levels.size(), static_cast<size_t>(kLevels));
  for (int i = 0; i < kLevels; ++i) {
    Object* level = ul->Levels[i].get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name(), "Уровень " + std::to_string(i));
    EXPECT_EQ(level->activeSelf(), i == 0) << level->name();
    Object* drawing = level->child("Drawing");
    ASSERT_NE(drawing, nullptr);
    EXPECT_FALSE(drawing->get<AutoPaintMe>()->enabled());
    EXPECT_FALSE(drawing->get<StencilManager>()->enabled());
    EXPECT_NE(level->child("холст/Cube.001"), nullptr);
    EXPECT_EQ(level->child("Victory")->get<ActivatingVictoryMusic>()->GeneralMaxLevel, kLevels - 1);
  }
  EXPECT_EQ(find("GamePlay/Levels")->get<NextLevelButton>()->GeneralMaxLevel, kLevels - 1);
}

TEST_F(GameSceneTest, PlayOpensTheFirstLevelAndItsFirstCardComesIn) {
  start();
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Play\nframes 2\n"), Runner::kOk) << err_.str();
  EXPECT_FALSE(activeInHierarchy("MenuCanvas"));
  EXPECT_TRUE(activeInHierarchy("PlayCanvas"));
  Object* drawing = activeDrawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->path(), "GamePlay/Levels/Уровень 0/Drawing");
  EXPECT_TRUE(drawing->get<AutoPaintMe>()->enabled());
  EXPECT_TRUE(drawing->get<AutoPen>()->enabled());
  EXPECT_TRUE(drawing->get<StencilManager>()->enabled());
  EXPECT_TRUE(activeInHierarchy("GamePlay/Levels/Уровень 0/Palette 0"));
  EXPECT_FALSE(activeInHierarchy("GamePlay/Levels/Уровень 0/Palette 1"));

  // After the intro the first card rests on the sheet and the camera looks
  // down at it from the painting pose.
  ASSERT_EQ(run("seconds 6\n"), Runner::kOk) << err_.str();
  Object* card = find("GamePlay/Levels/Уровень 0/Stencil 0");
  EXPECT_LT(glm::length(card->position()), 1e-4f);
  Vec3 cam = find("Main Camera")->position();
  EXPECT_LT(glm::distance(cam, find("Poses/DrawPos")->position()), 0.1f);
}

TEST_F(GameSceneTest, StoredPlayStateOpensTheStoredLevel) {
  start();
  // A button writes the state and releases the preloaded scene.
  ASSERT_EQ(
      run("set-int actualLevel 3\nset-int Scene 1\nframes 2\ncall Flow SceneLoader OpenScene\n"
          "frames 10\n"),
      Runner::kOk)
      << err_.str();
  Object* drawing = activeDrawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->path(), "GamePlay/Levels/Уровень 3/Drawing");
  EXPECT_TRUE(drawing->get<AutoPaintMe>()->enabled());
  EXPECT_EQ(runner_->store().getInt("Scene"), 0);
}

// A stored level with no level object (a level folder removed, a damaged
// store) once crashed play, and with "Scene" 1 every start: it reads as the
// first level, with one line.
TEST_F(GameSceneTest, AStoredLevelWithoutALevelObjectPlaysTheFirst) {
  for (int32_t stored : {-1, kLevels, 999, INT32_MIN}) {
    SCOPED_TRACE(stored);
    start();
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(run("set-int actualLevel " + std::to_string(stored) +
                  "\nset-int Scene 1\nframes 2\ncall Flow SceneLoader OpenScene\nframes 10\n"),
              Runner::kOk)
        << err_.str();
    Object* drawing = activeDrawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->path(), "GamePlay/Levels/Уровень 0/Drawing");
    setLogSink({});
    const std::string said = "\"actualLevel\" holds " + std::to_string(stored) + ",";
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(said) != std::string::npos; }),
        1);
    EXPECT_EQ(runner_->store().values().at("actualLevel"), StoreValue(stored));
  }
}

// The game's scene with one thing a component needs taken out: one line
// naming it, and the scene does not start, where it used to crash.
TEST(GameSceneFaults, AMissingReferenceOrTagIsOneLineNotACrash) {
  namespace fs = std::filesystem;
  struct Case {
    const char* file;
    std::string from, to;
    std::string line;
    // Another file that the same change is made in.
    const char* also = nullptr;
  } cases[] = {
      {"play.json", R"("tag": "AddColor", )", "",
       "game.json: Flow: TapToStart: needs an object tagged \"AddColor\" and the scene has none"},
      {"level.json", R"("tag": "Drawing", )", "",
       "needs an object tagged \"Drawing\" and the scene has none", "classic.json"},
      {"classic.json", R"("Stencil": { "SecondPose": "Classic/Desk/CardPlaces/Star" })",
       R"("Stencil": {})",
       "classic.json: template 'ClassicCard': Stencil.SecondPose: required reference is not set"},
      {"level.json", R"("CamBlock": "GamePlay/Levels/CamBlock" })", R"("CamBlock": null })",
       "level.json: template 'PlayLevel'/Drawing: StencilManager.CamBlock: required reference is "
       "not set"},
      {"level.json", R"("Konfetti": "./Victory", )", "",
       "level.json: template 'PlayLevel': Final.Konfetti: required reference is not set"},
      {"level.json", R"(, "Tools": "GamePlay/Levels/Tools")", "",
       "level.json: template 'PlayLevel': Final.Tools: required reference is not set"},
      {"game.json", R"({ "type": "SceneLoader" },)",
       R"({ "type": "SceneLoader" }, { "type": "TapToStart", "MainMenuCanvas": "MenuCanvas", "GamePlayCanvas": "PlayCanvas" },)",
       "game.json: Flow: TapToStart: a scene holds one TapToStart and 'Flow' has another"},
      {"gallery.json", R"("Removing": "Gallery/Removing")", R"("Removing": null)",
       "gallery.json: Gallery: Gallery.Removing: required reference is not set"},
      {"gallery.json", R"(,
            "Gallery/Stations/Camera 4")",
       "",
       "gallery.json: Gallery: Gallery: CameraPoint has 4 points; the 5 stations need one each"},
      {"gallery.json", R"("tag": "LoadPictures", )", "",
       "Gallery: needs an object tagged \"LoadPictures\" and the scene has none"},
      {"play.json", R"("type": "Roller", "mat": "RollerPaint", )", R"("type": "Roller", )",
       "play.json: GamePlay/Levels/Tools/RollerStand/Roller: Roller.mat: required value is not "
       "set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string dir = test::makeTempDir("pindora-gamescene");
    fs::copy(PINDORA_SOURCE_DIR "/content/scene", dir, fs::copy_options::recursive);
    for (const char* file : {c.file, c.also}) {
      if (!file) continue;
      const std::string path = dir + "/" + file;
      std::ifstream in(path);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      const size_t at = text.find(c.from);
      ASSERT_NE(at, std::string::npos) << file << ": " << c.from;
      text.replace(at, c.from.size(), c.to);
      std::ofstream(path, std::ios::trunc) << text;
    }
    RunnerOptions options;
    options.scene = dir + "/game.json";
    Runner runner(options);
    std::ostringstream err;
    EXPECT_FALSE(runner.start(err));
    EXPECT_NE(err.str().find(c.line), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("has errors and does not start"), std::string::npos);
    fs::remove_all(dir);
  }
}

TEST_F(GameSceneTest, ChooserShowsEveryLevelLockedOnesLockedAndTheOpenCardOpensItsLevel) {
  start();
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Levels\nframes 2\n"), Runner::kOk) << err_.str();
  EXPECT_TRUE(activeInHierarchy("ChooseLevel"));
  EXPECT_FALSE(activeInHierarchy("GamePlay/Levels"));
  EXPECT_FALSE(activeInHierarchy("MenuCanvas"));
  // With nothing finished yet only level 0 is open; the others are there,
  // numbered, with the locked look, and nothing to slide back to.
  EXPECT_EQ(find("ChooseLevel/Row")->children().size(), 1u + kLevels);
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    const std::string card = "ChooseLevel/Row/Уровень " + std::to_string(i);
    ASSERT_NE(find(card), nullptr);
    EXPECT_EQ(find(card + "/Number")->get<TextMesh>()->text, std::to_string(i + 1));
    EXPECT_EQ(find(card + "/Lock")->activeSelf(), i > 0);
  }
  EXPECT_FALSE(activeInHierarchy("ChooseLevel/ChooserCanvas/Previous"));
  EXPECT_TRUE(activeInHierarchy("ChooseLevel/ChooserCanvas/Next"));
  // The padlock reads as one: its body and the hole in its shackle stand in
  // front of the shackle as the camera sees them, not hidden behind it.
  {
    Object* cam = find("Main Camera");
    auto depth = [&](const std::string& part) {
      return glm::dot(find("ChooseLevel/Row/Уровень 1/Lock/" + part)->position() - cam->position(),
                      cam->forward());
    };
    EXPECT_LT(depth("Body"), depth("Shackle"));
    EXPECT_LT(depth("Hole"), depth("Shackle"));
  }
  // Each card takes its look as it comes into view; slid through to the end
  // and back, every card has shown.
  std::string slide;
  for (int i = 1; i < kLevels; ++i)
    slide += "call ChooseLevel/Row/Slider LevelSlicing NextLevel\nframes 1\n";
  for (int i = 1; i < kLevels; ++i)
    slide += "call ChooseLevel/Row/Slider LevelSlicing PreviousLevel\nframes 1\n";
  ASSERT_EQ(run(slide), Runner::kOk) << err_.str();
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    const std::string card = "ChooseLevel/Row/Уровень " + std::to_string(i);
    const MaterialPtr& face = find(card + "/Cube.001")->get<MeshRenderer>()->material;
    EXPECT_EQ(face->name == "CardLocked", i > 0) << face->name;
  }

  // A locked card does nothing; the open one starts its level.
  ASSERT_EQ(run("call ChooseLevel/Row/Slider LevelSlicing NextLevel\nseconds 3\n"
                "tap ChooseLevel/Row/Уровень 1\nframes 2\n"),
            Runner::kOk)
      << err_.str();
  EXPECT_TRUE(activeInHierarchy("ChooseLevel"));
  ASSERT_EQ(run("call ChooseLevel/Row/Slider LevelSlicing PreviousLevel\nseconds 3\n"
                "tap ChooseLevel/Row/Уровень 0\nframes 2\n"),
            Runner::kOk)
      << err_.str();
  EXPECT_FALSE(activeInHierarchy("ChooseLevel"));
  EXPECT_TRUE(activeInHierarchy("PlayCanvas"));
  Object* drawing = activeDrawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->path(), "GamePlay/Levels/Уровень 0/Drawing");
  EXPECT_TRUE(drawing->get<AutoPaintMe>()->enabled());
}

TEST_F(GameSceneTest, AReopenedLevelStartsWithCleanCardsAsOnAFreshStart) {
  start();
  // The cards and the sheet of level 1 as a fresh start shows them, once the
  // first card rests.
  const std::string level = "GamePlay/Levels/Уровень 0/";
  auto pixels = [&] {
    std::vector<std::vector<uint8_t>> out;
    for (const char* part : {"Stencil 0", "Stencil 1", "Drawing"}) {
      Object* o = find(level + part);
      EXPECT_NE(o, nullptr) << part;
      if (!o) continue;
      const Texture& t = *o->get<SpriteRenderer>()->sprite->texture;
      out.emplace_back(t.data(), t.data() + t.byteSize());
    }
    return out;
  };
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Play\nseconds 6\n"), Runner::kOk) << err_.str();
  const auto fresh = pixels();
  ASSERT_EQ(fresh.size(), 3u);

  // Painted to its end, then opened again from the chooser in the same run.
  ASSERT_EQ(run("autoplay\nseconds 2\ntap PlayCanvas/End/Card/Levels\nseconds 3\n"
                "call ChooseLevel/Row/Slider LevelSlicing PreviousLevel\nseconds 3\n"
                "tap ChooseLevel/Row/Уровень 0\nseconds 6\n"),
            Runner::kOk)
      << err_.str();
  ASSERT_EQ(activeDrawing()->path(), level + "Drawing");
  const auto again = pixels();
  ASSERT_EQ(again.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_TRUE(again[i] == fresh[i]) << "texture " << i;
}

TEST_F(GameSceneTest, TheWindowsAutoplayColoursPictureAfterPictureUntilStopped) {
  start();
  AutoplayLoop loop(*runner_);
  Scene& scene = runner_->scene();
  // Two pictures, the click on next in between.
  for (int i = 0; i < 60 * 120 && loop.picturesDone() < 2; ++i) {
    loop.drive(scene);
    runner_->frame();
  }
  ASSERT_EQ(loop.picturesDone(), 2);
  EXPECT_EQ(runner_->store().getInt("MaxLevel"), 2);
  EXPECT_EQ(runner_->store().getInt("actualLevel"), 1);

  // A key or click stops it: the pointer is the player's from then on.
  loop.stop();
  EXPECT_FALSE(loop.running());
  scene.setPointer({3, 4}, true);
  for (int i = 0; i < 10; ++i) {
    loop.drive(scene);
    EXPECT_EQ(scene.input().pointer, Vec2(3, 4));
    EXPECT_TRUE(scene.input().pointerDown);
    runner_->frame();
  }
}

TEST_F(GameSceneTest, BackInPlayReturnsToWherePlayWasEntered) {
  start();
  // From the menu, also after "Paint again" reloaded the scene.
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Play\nseconds 1\n"
                "call PlayCanvas/End/Card/Retry RetryButton OnButton\nseconds 2\n"),
            Runner::kOk)
      << err_.str();
  ASSERT_TRUE(activeInHierarchy("PlayCanvas"));
  ASSERT_EQ(run("tap PlayCanvas/Back\nseconds 2\n"), Runner::kOk) << err_.str();
  EXPECT_TRUE(activeInHierarchy("MenuCanvas"));
  EXPECT_FALSE(activeInHierarchy("ChooseLevel"));

  // From the chooser.
  ASSERT_EQ(run("tap MenuCanvas/Levels\nseconds 3\ntap ChooseLevel/Row/Уровень 0\nseconds 1\n"
                "tap PlayCanvas/Back\nseconds 2\n"),
            Runner::kOk)
      << err_.str();
  EXPECT_TRUE(activeInHierarchy("ChooseLevel"));
  EXPECT_FALSE(activeInHierarchy("MenuCanvas"));
  EXPECT_EQ(runner_->store().getInt("Scene"), 0);
}

TEST_F(GameSceneTest, QuitInTheMenuAsksFirst) {
  start();
  Scene& scene = runner_->scene();
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Quit\nframes 1\n"), Runner::kOk) << err_.str();
  EXPECT_TRUE(activeInHierarchy("MenuCanvas/QuitQuestion"));
  EXPECT_FALSE(scene.quitRequested());
  // The question covers the menu: its buttons take no click meanwhile.
  ASSERT_EQ(run("tap MenuCanvas/Play\nframes 1\n"), Runner::kOk) << err_.str();
  EXPECT_TRUE(activeInHierarchy("MenuCanvas"));
  ASSERT_EQ(run("tap MenuCanvas/QuitQuestion/Panel/Stay\nframes 1\n"), Runner::kOk) << err_.str();
  EXPECT_FALSE(activeInHierarchy("MenuCanvas/QuitQuestion"));
  EXPECT_FALSE(scene.quitRequested());
  ASSERT_EQ(run("tap MenuCanvas/Quit\nframes 1\ntap MenuCanvas/QuitQuestion/Panel/Leave\n"),
            Runner::kOk)
      << err_.str();
  EXPECT_TRUE(scene.quitRequested());
}

TEST_F(GameSceneTest, PlayStartsWithoutAFlashOfZeroProfitOrBalance) {
  start();
  runner_->store().setInt("Money", 150);
  ASSERT_EQ(run("frames 2\n"), Runner::kOk) << err_.str();
  auto* amount = find("PlayCanvas/Money/Amount")->get<UiText>();
  auto* profit = find("PlayCanvas/Profit")->get<UiText>();
  runner_->press(runner_->scene().find("MenuCanvas/Play")->get<UiButton>()->screenRect().centre());
  runner_->release();
  // Every frame drawn from the first one of play on.
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    if (activeInHierarchy("PlayCanvas")) {
      EXPECT_TRUE(amount->text.empty() || amount->text == "150") << amount->text;
      EXPECT_EQ(profit->colour.a, 0.0f) << profit->text;
    }
    runner_->frame();
  }
  EXPECT_EQ(amount->text, "150");
}

TEST_F(GameSceneTest, TheLineBrushesShowATipOfTheirSizeAndColourUnderTheMouse) {
  start();
  ASSERT_EQ(run("frames 2\ntap MenuCanvas/Play\nseconds 3\n"), Runner::kOk) << err_.str();
  auto* pc = find("GamePlay/PaintController")->get<AutoPaintController>();
  Object* disc = find("GamePlay/Levels/Cursor/Tip/Disc");
  ASSERT_NE(disc, nullptr);
  ASSERT_EQ(run("move-pixel 250 190\nframes 1\n"), Runner::kOk) << err_.str();
  EXPECT_FALSE(disc->activeInHierarchy()) << "the roller has a cursor of its own";

  const Colour red{0.9f, 0.1f, 0.2f, 1};
  pc->SetColor(red);
  struct Case {
    Brush brush;
    float across;  // world units: 0.01 a texture pixel
  };
  for (const Case c :
       {Case{Brush::Pencil, 0.06f}, Case{Brush::Pastel, 0.2f}, Case{Brush::Marker, 0.5f}}) {
    SCOPED_TRACE(static_cast<int>(c.brush));
    pc->actualBrush = c.brush;
    ASSERT_EQ(run("move-pixel 250 190\nframes 1\n"), Runner::kOk) << err_.str();
    ASSERT_TRUE(disc->activeInHierarchy());
    EXPECT_NEAR(disc->localScale().x, c.across, 1e-4f);
    EXPECT_TRUE(disc->get<MeshRenderer>()->material->colour == red);
    // Over the pixel under the mouse: picture x runs against world z.
    const Vec3 at = disc->position();
    ASSERT_EQ(run("move-pixel 350 190\nframes 1\n"), Runner::kOk) << err_.str();
    EXPECT_NEAR(disc->position().z - at.z, -1.0f, 0.02f);
  }
  // Off the picture the tip hides.
  ASSERT_EQ(run("move 5 5\nframes 1\n"), Runner::kOk) << err_.str();
  EXPECT_FALSE(disc->activeInHierarchy());
}

}  // namespace
}  // namespace pindora
