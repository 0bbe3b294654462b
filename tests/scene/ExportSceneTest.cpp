// The end screen's export buttons in the shipped scene: save writes the
// finished picture with its lines into the pictures folder, share hands a
// shot of it to the share sheet, and both say what they did.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/Runner.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

// The shipped game, saving and sharing into folders under root; lang, when
// given, is the stored language the scene starts in.
std::unique_ptr<Runner> startGame(const std::string& root, int lang = -1) {
  RunnerOptions options;
  options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
  options.seed = 7;
  auto runner = std::make_unique<Runner>(options);
  std::ostringstream err;
  EXPECT_TRUE(runner->start(err)) << err.str();
  if (lang >= 0) {
    runner->store().setInt("LangCode", lang);
    runner->scene().loadScene();
  }
  Folders& folders = runner->services().services.folders;
  folders.pictures = root + "/Pictures/Pindora";
  folders.cache = root + "/cache";
  return runner;
}

TEST(ExportScene, SaveAndShareFromTheEndScreen) {
  const std::string root = test::makeTempDir("pindora-export-scene");
  auto game = startGame(root);
  Runner& runner = *game;
  const Folders& folders = runner.services().services.folders;
  std::ostringstream err;

  std::istringstream script(
      "autoplay\n"
      "frames 90\n"
      "expect-active #Line 0\n"
      "tap PlayCanvas/End/Share/SaveToDevice\n"
      "expect-active PlayCanvas/End/Share/Toast 1\n"
      "tap PlayCanvas/End/Share/ShareShot\n"
      "frames 3\n"
      "expect-active PlayCanvas/End/Share/Watermark 0\n");
  std::ostringstream out;
  ASSERT_EQ(runner.runScript(script, "test", out, err), Runner::kOk) << err.str();

  // The picture as the player sees it, lines joined in, upright as drawn.
  const auto& index = runner.services().mediaIndex.files;
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(fs::path(index[0]).parent_path(), fs::path(folders.pictures));
  std::string error;
  TexturePtr saved = loadPng(index[0], &error);
  ASSERT_TRUE(saved) << error;
  Object* drawing = runner.scene().findWithTag("Drawing");
  ASSERT_NE(drawing, nullptr);
  const Texture& shown = *drawing->get<SpriteRenderer>()->sprite->texture;
  ASSERT_EQ(saved->width(), shown.width());
  ASSERT_EQ(saved->height(), shown.height());
  EXPECT_EQ(std::memcmp(saved->data(), shown.data(), shown.byteSize()), 0);
  auto* toast = runner.scene().find("PlayCanvas/End/Share/Toast/Text")->get<UiText>();
  EXPECT_EQ(toast->text, "Saved to Pictures/Pindora");

  const auto& shares = runner.services().shareSheet.shares;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].file, folders.cache + "/PhotoScore.png");
  TexturePtr shot = loadPng(shares[0].file, &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->format(), TextureFormat::RGB8);
  auto* cam = runner.scene().find("PlayCanvas/End/Share/ShotCamera")->get<Camera>();
  EXPECT_EQ(shot->width(), cam->pixelWidth());
  EXPECT_EQ(shot->height(), cam->pixelHeight());
  EXPECT_FALSE(cam->enabled());
  fs::remove_all(root);
}

// The toast speaks the player's language, also when a step fails; a failed
// share still takes the watermark away.
TEST(ExportScene, ToastLinesAreInThePlayersLanguage) {
  struct Case {
    int lang;
    bool blockPictures;  // a file where the pictures folder goes, else the cache
    const char* afterSave;
    const char* afterShare;
  } cases[] = {
      {0, false, "Gespeichert in Pictures/Pindora", "Teilen ging nicht"},
      {2, true, "Image non enregistrée", "Image non enregistrée"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("LangCode " + std::to_string(c.lang));
    const std::string root = test::makeTempDir("pindora-export-lang");
    auto game = startGame(root, c.lang);
    Runner& runner = *game;
    const Folders& folders = runner.services().services.folders;
    std::ostringstream err;
    fs::create_directories(root + "/Pictures");
    std::ofstream(c.blockPictures ? folders.pictures : folders.cache) << "in the way";

    std::istringstream script(
        "autoplay\n"
        "frames 90\n"
        "tap PlayCanvas/End/Share/SaveToDevice\n"
        "frames 1\n");
    std::ostringstream out;
    ASSERT_EQ(runner.runScript(script, "test", out, err), Runner::kOk) << err.str();
    auto* toast = runner.scene().find("PlayCanvas/End/Share/Toast/Text")->get<UiText>();
    EXPECT_EQ(toast->text, c.afterSave);

    // A share that goes through says nothing; one that fails says so.
    std::istringstream share(
        "tap PlayCanvas/End/Share/ShareShot\n"
        "frames 3\n"
        "expect-active PlayCanvas/End/Share/Watermark 0\n");
    ASSERT_EQ(runner.runScript(share, "test", out, err), Runner::kOk) << err.str();
    EXPECT_EQ(toast->text, c.afterShare);
    EXPECT_EQ(runner.services().shareSheet.shares.size(), c.blockPictures ? 1u : 0u);
    fs::remove_all(root);
  }
}

// A share button whose watermark was dropped from the scene would share a
// shot without it: the scene does not start, and says why.
TEST(ExportScene, AShareButtonWithoutItsWatermarkIsASceneError) {
  const std::string dir = test::makeTempDir("pindora-export-scene");
  fs::copy(PINDORA_SOURCE_DIR "/content/scene", dir, fs::copy_options::recursive);
  const std::string path = dir + "/playui.json";
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string from = R"(, "Watermark": "PlayCanvas/End/Share/Watermark")";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.erase(at, from.size());
  std::ofstream(path, std::ios::trunc) << text;
  RunnerOptions options;
  options.scene = dir + "/game.json";
  Runner runner(options);
  std::ostringstream err;
  EXPECT_FALSE(runner.start(err));
  EXPECT_NE(err.str().find("ShareButton.Watermark: required reference is not set"),
            std::string::npos)
      << err.str();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pindora
