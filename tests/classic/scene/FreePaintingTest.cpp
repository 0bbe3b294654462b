// Free painting in the shipped game scene: the way in from the menu and back,
// the sheets on offer, and the save button's file in the pictures folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "classic/ClassicSave.h"
#include "classic/SheetPicker.h"
#include "flow/UniversalLevel.h"
#include "gallery/PictureText.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

class FreePaintingTest : public ::testing::Test {
 protected:
  void SetUp() override { pictures_ = test::makeTempDir("pindora-free-painting"); }
  void TearDown() override { fs::remove_all(pictures_); }

  // Starts the game with maxLevel stored, opens free painting from the menu.
  // Opens free painting from the menu; before runs first, on the menu.
  void open(int maxLevel = 0, const std::string& before = "") {
    RunnerOptions options;
    options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
    runner_ = std::make_unique<Runner>(options);
    std::ostringstream err;
    ASSERT_TRUE(runner_->start(err)) << err.str();
    runner_->services().services.folders.pictures = pictures_ + "/Pindora";
    ASSERT_EQ(run(before + "set-int MaxLevel " + std::to_string(maxLevel) +
                  "\nframes 2\ntap MenuCanvas/FreePainting\nframes 2\n"),
              0);
    picker_ = find("ClassicCanvas/Picker")->get<SheetPicker>();
  }

  int run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    err_.str("");
    const int rc = runner_->runScript(in, "test", out, err_);
    EXPECT_EQ(rc, 0) << err_.str();
    return rc;
  }

  Object* find(const std::string& path) { return runner_->scene().find(path); }
  bool active(const std::string& path) {
    Object* o = find(path);
    return o && o->activeInHierarchy();
  }
  Texture& sheet() { return *find("Classic/Desk/Drawing")->get<SpriteRenderer>()->sprite->texture; }
  Object* level(int index) {
    return find("GamePlay/Levels")->get<UniversalLevel>()->levelObject(index);
  }

  std::string pictures_;
  std::unique_ptr<Runner> runner_;
  std::ostringstream err_;
  SheetPicker* picker_ = nullptr;
};

TEST_F(FreePaintingTest, TheMenuButtonOpensThePickerAndBackComesHomeToTheMenu) {
  open();
  EXPECT_FALSE(active("MenuCanvas"));
  // The play area's tagged objects must not answer the classic look-ups.
  EXPECT_FALSE(active("GamePlay"));
  EXPECT_TRUE(active("ClassicCanvas/Picker"));
  EXPECT_TRUE(active("ClassicCanvas/Picker/Blank"));
  EXPECT_TRUE(active("ClassicCanvas/Picker/Level 1"));
  EXPECT_FALSE(active("Classic/Desk"));

  ASSERT_EQ(run("tap ClassicCanvas/Picker/Blank\nseconds 1\n"), 0);
  EXPECT_EQ(picker_->chosen(), SheetPicker::kBlank);
  EXPECT_TRUE(active("Classic/Desk"));
  EXPECT_FALSE(active("Classic/Desk/Lines"));
  EXPECT_EQ(runner_->scene().findWithTag("Drawing"), find("Classic/Desk/Drawing"));

  ASSERT_EQ(run("tap ClassicCanvas/Back\nseconds 1\n"), 0);
  EXPECT_TRUE(active("MenuCanvas"));
  EXPECT_FALSE(active("ClassicCanvas"));
  EXPECT_FALSE(active("Classic/Desk"));
  // Nothing of free painting is stored but the tutorial's step.
  EXPECT_EQ(runner_->store().getInt("Scene"), 0);
}

TEST_F(FreePaintingTest, OffersTheOpenLevelsAndPaintsOnTheChosenOnesLineArt) {
  struct Case {
    int maxLevel;
    int offered;  // levels on offer besides the blank sheet
  };
  const int levels = test::levelFolders(PINDORA_SOURCE_DIR);
  const Case cases[] = {{0, 1}, {2, 3}, {-4, 1}, {999, levels}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLevel);
    open(c.maxLevel);
    EXPECT_EQ(picker_->lastOpenLevel(), c.offered - 1);
    for (int l = 1; l <= levels; ++l) {
      EXPECT_EQ(active("ClassicCanvas/Picker/Level " + std::to_string(l)), l <= c.offered) << l;
    }
  }

  open(2);
  // A level that is not on offer picks nothing and keeps the picker up.
  picker_->Choose(5);
  EXPECT_EQ(picker_->chosen(), SheetPicker::kNone);
  EXPECT_TRUE(active("ClassicCanvas/Picker"));

  ASSERT_EQ(run("tap ClassicCanvas/Picker/Level 2\nseconds 1\n"), 0);
  EXPECT_EQ(picker_->chosen(), 1);
  // The level's blank sheet, its transparent surround made paper: a stroke
  // off the sheet's edge must not stand on the board beyond it.
  std::vector<Colour> paper =
      level(1)->child("Drawing")->get<AutoPaintMe>()->WhiteTexture->getPixels();
  ASSERT_TRUE(std::any_of(paper.begin(), paper.end(), [](const Colour& c) { return c.a == 0; }))
      << "the level's sheet has a transparent surround";
  for (Colour& c : paper) {
    if (c.a < 1) c = Colour::white();
  }
  EXPECT_EQ(sheet().getPixels(), paper);
  ASSERT_TRUE(active("Classic/Desk/Lines"));
  EXPECT_EQ(find("Classic/Desk/Lines")->get<SpriteRenderer>()->sprite->texture,
            level(1)->child("Line")->get<SpriteRenderer>()->sprite->texture);
}

TEST_F(FreePaintingTest, SaveWritesANewFileOfThePaintUnderTheLineArt) {
  open();
  ASSERT_EQ(run("tap ClassicCanvas/Picker/Level 1\nseconds 1\n"), 0);
  const Texture& lines = *find("Classic/Desk/Lines")->get<SpriteRenderer>()->sprite->texture;
  // A dab of the black pencil where the line art leaves the sheet open.
  IVec2 open{-1, -1};
  for (int y = 100; y < 300 && open.x < 0; y += 5) {
    for (int x = 100; x < 400 && open.x < 0; x += 5) {
      bool clear = true;
      for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) clear = clear && lines.getPixel(x + dx, y + dy).a == 0;
      }
      if (clear) open = {x, y};
    }
  }
  ASSERT_GE(open.x, 0);
  ASSERT_EQ(
      run("press-pixel " + std::to_string(open.x) + " " + std::to_string(open.y) + "\nrelease\n"),
      0);
  auto* save = find("ClassicCanvas")->get<ClassicSave>();
  const std::string first = save->SavePicture();
  const std::string second = save->SavePicture();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(pictures_) / "Pindora");

  TexturePtr saved = loadPng(second);
  ASSERT_TRUE(saved);
  // The dab where the lines leave the sheet open, the ink where they cover it.
  EXPECT_EQ(saved->getPixel(open.x, open.y), Colour::black());
  int inked = 0;
  for (int y = 0; y < lines.height(); y += 7) {
    for (int x = 0; x < lines.width(); x += 7) {
      const Colour ink = lines.getPixel(x, y);
      if (ink.a < 1) continue;
      ++inked;
      EXPECT_EQ(saved->getPixel(x, y), ink) << x << ", " << y;
    }
  }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(find("ClassicCanvas/Bar/Note")->get<UiText>()->text, save->SavedText);
}

// The save button: a level's line art goes into the gallery as that level's
// composition, with the paint alone (the gallery lays the lines over it);
// the blank sheet, which has no lines there, goes to the pictures folder.
TEST_F(FreePaintingTest, TheSaveButtonHangsALevelsPictureInTheGallery) {
  open(3, "set-int Tutorial 1\n");  // the button shows from the start
  ASSERT_EQ(run("tap ClassicCanvas/Picker/Level 3\nseconds 1\n"), 0);
  ASSERT_TRUE(active("ClassicCanvas/Bar/Save"));
  ASSERT_EQ(run("tap ClassicCanvas/Bar/Save\nframes 2\n"), 0);
  Store& store = runner_->store();
  ASSERT_TRUE(store.has("pictureCode0"));
  EXPECT_EQ(store.getInt("levelCode0", -1), 2);
  EXPECT_FALSE(store.has("pictureCode1"));
  std::string why;
  TexturePtr hung = decodePictureText(store.getText("pictureCode0"), &why);
  ASSERT_TRUE(hung) << why;
  EXPECT_EQ(hung->getPixels(), sheet().getPixels());
  EXPECT_EQ(find("ClassicCanvas/Bar/Note")->get<UiText>()->text,
            find("ClassicCanvas")->get<ClassicSave>()->GalleryText);
  EXPECT_FALSE(fs::exists(fs::path(pictures_) / "Pindora"));

  open(3, "set-int Tutorial 1\n");
  ASSERT_EQ(
      run("tap ClassicCanvas/Picker/Blank\nseconds 1\ntap ClassicCanvas/Bar/Save\nframes 2\n"), 0);
  EXPECT_FALSE(runner_->store().has("pictureCode0"));
  EXPECT_TRUE(fs::exists(fs::path(pictures_) / "Pindora"));
  EXPECT_EQ(find("ClassicCanvas/Bar/Note")->get<UiText>()->text,
            find("ClassicCanvas")->get<ClassicSave>()->SavedText);
}

TEST_F(FreePaintingTest, ASaveThatCannotBeWrittenSaysSoAndHarmsNothing) {
  open();
  // Where the pictures folder should be lies a file of the player's.
  std::ofstream(pictures_ + "/Pindora") << "keep me";
  ASSERT_EQ(run("tap ClassicCanvas/Picker/Blank\nseconds 1\n"), 0);
  auto* save = find("ClassicCanvas")->get<ClassicSave>();
  std::string logged;
  setLogSink([&](LogLevel, const std::string& line) { logged += line + "\n"; });
  EXPECT_EQ(save->SavePicture(), "");
  setLogSink(nullptr);
  EXPECT_NE(logged.find("free painting: the picture is not saved"), std::string::npos) << logged;
  EXPECT_EQ(find("ClassicCanvas/Bar/Note")->get<UiText>()->text, save->FailedText);
  std::ifstream kept(pictures_ + "/Pindora");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "keep me");
}

}  // namespace
}  // namespace pindora
