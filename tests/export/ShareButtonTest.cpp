// Sharing a shot of the picture: the capture waits two updates after the
// press and reads what was drawn that frame, with the watermark in it; the
// file is RGB at the camera's pixel size and replaced by the next share; a
// failed write still takes the watermark away.

#include "export/ShareButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/Toast.h"
#include "platform/log.h"
#include "platform/png.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

struct ShareScene : test::SceneFixture {
  Object* watermark = nullptr;
  Camera* cam = nullptr;
  ShareButton* button = nullptr;
  UiText* toastText = nullptr;
  std::string root = test::makeTempDir("pindora-share");
  std::vector<std::string> warnings;
  // What the backend draws into the render texture this frame.
  Colour drawn{0.2f, 0.6f, 0.4f, 1};

  ShareScene() {
    services.services.folders.cache = root + "/cache";
    scene->beginBuild();
    Object* c = scene->createObject("ShotCamera");
    cam = c->add<Camera>();
    cam->targetTexture = std::make_shared<Texture>(60, 40, TextureFormat::RGBA8);
    watermark = scene->createObject("Watermark");
    watermark->setActive(false);
    Object* t = scene->createObject("Toast");
    t->setActive(false);
    toastText = t->add<UiText>();
    auto* toast = t->add<Toast>();
    toast->Text = toastText;
    button = scene->createObject("ShareShot")->add<ShareButton>();
    button->SSCam = cam;
    button->RT = cam->targetTexture;
    button->Watermark = watermark;
    button->Message = toast;
    scene->finishBuild();
    setLogSink([this](LogLevel level, const std::string& text) {
      if (level >= LogLevel::Warning) warnings.push_back(text);
    });
  }
  ~ShareScene() {
    setLogSink({});
    fs::remove_all(root);
  }
  // One frame as the window runs it: the step, then drawing, which fills the
  // render texture while its camera is on (a red corner while the watermark
  // shows), then the end of the frame.
  void frame() {
    scene->step(1.0f / 60);
    if (cam->isActiveAndEnabled()) {
      Texture& rt = *cam->targetTexture;
      for (int y = 0; y < rt.height(); ++y) {
        for (int x = 0; x < rt.width(); ++x) rt.setPixel(x, y, {drawn.r, drawn.g, drawn.b, 0.5f});
      }
      if (watermark->activeInHierarchy()) rt.setPixel(3, 2, {1, 0, 0, 1});
    }
    scene->endFrame();
  }
  std::string shared() const { return root + "/cache/PhotoScore.png"; }
};

TEST(ShareButton, CapturesOnTheSecondUpdateWithTheWatermarkThenHidesIt) {
  ShareScene s;
  s.frame();
  EXPECT_FALSE(s.cam->enabled());  // off until a shot is taken
  s.button->ShareButtonClick();
  EXPECT_TRUE(s.watermark->activeSelf());
  s.frame();
  EXPECT_TRUE(s.services.shareSheet.shares.empty());
  EXPECT_FALSE(fs::exists(s.shared()));
  s.frame();
  ASSERT_EQ(s.services.shareSheet.shares.size(), 1u);
  EXPECT_EQ(s.services.shareSheet.shares[0].file, s.shared());
  EXPECT_EQ(s.services.shareSheet.shares[0].subject, "");
  EXPECT_EQ(s.services.shareSheet.shares[0].text, "");
  EXPECT_FALSE(s.watermark->activeSelf());
  EXPECT_FALSE(s.cam->enabled());

  std::string error;
  TexturePtr shot = loadPng(s.shared(), &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(shot->format(), TextureFormat::RGB8);
  EXPECT_EQ(shot->width(), s.cam->pixelWidth());
  EXPECT_EQ(shot->height(), s.cam->pixelHeight());
  EXPECT_EQ(shot->width(), 60);
  EXPECT_EQ(shot->getPixel(3, 2), (Colour{1, 0, 0, 1}));
  EXPECT_EQ(shot->getPixel(30, 20), s.drawn);
  EXPECT_TRUE(s.warnings.empty());
}

TEST(ShareButton, ASecondShareReplacesTheFileAndAPressWhilePendingCountsAgain) {
  ShareScene s;
  s.button->ShareButtonClick();
  s.frame();
  s.button->ShareButtonClick();  // pending: the count starts over
  s.frame();
  EXPECT_TRUE(s.services.shareSheet.shares.empty());
  s.frame();
  EXPECT_EQ(s.services.shareSheet.shares.size(), 1u);

  s.drawn = {0.8f, 0.2f, 1.0f, 1};
  s.button->ShareButtonClick();
  s.frame();
  s.frame();
  s.frame();
  ASSERT_EQ(s.services.shareSheet.shares.size(), 2u);
  EXPECT_EQ(s.services.shareSheet.shares[1].file, s.shared());
  TexturePtr shot = loadPng(s.shared());
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getPixel(30, 20), s.drawn);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(s.root + "/cache"))
    files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"PhotoScore.png"});
}

TEST(ShareButton, AFailedWriteSharesNothingAndHidesTheWatermarkAgain) {
  ShareScene s;
  // What stands at the file's place is not ours to replace.
  fs::create_directories(s.root + "/cache");
  ASSERT_EQ(::symlink((s.root + "/elsewhere.png").c_str(), s.shared().c_str()), 0);
  s.button->ShareButtonClick();
  s.frame();
  s.frame();
  EXPECT_TRUE(s.services.shareSheet.shares.empty());
  EXPECT_FALSE(s.watermark->activeSelf());
  EXPECT_FALSE(s.cam->enabled());
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_NE(s.warnings[0].find(s.shared()), std::string::npos) << s.warnings[0];
  EXPECT_EQ(s.toastText->text, "Could not share the picture");
  EXPECT_TRUE(fs::is_symlink(s.shared()));
  EXPECT_FALSE(fs::exists(s.root + "/elsewhere.png"));
}

}  // namespace
}  // namespace pindora
