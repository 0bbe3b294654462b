// The finished picture to the pictures folder: the lines joined in where the
// picture is opaque, the copy turned upright, a new file per save that
// never replaces another, and a failed step that keeps the file and the game.

#include "export/PictureSaver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "export/Toast.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/render.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

struct Px {
  uint8_t r, g, b, a;
  bool operator==(const Px&) const = default;
};

Px at(const Texture& t, int x, int y) {
  const uint8_t* p = t.data() + (static_cast<size_t>(y) * t.width() + x) * t.channels();
  return {p[0], p[1], p[2], t.channels() == 4 ? p[3] : uint8_t(255)};
}

void put(Texture& t, int x, int y, Px c) {
  uint8_t* p = t.data() + (static_cast<size_t>(y) * t.width() + x) * 4;
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// An end screen: the sheet tagged "Drawing", its line art tagged "Line",
// and the save button with its toast, hidden until the picture is done.
struct SaveScene : test::SceneFixture {
  static constexpr int W = 512, H = 384;
  TexturePtr painted = std::make_shared<Texture>(W, H);
  TexturePtr lines = std::make_shared<Texture>(W, H);
  Object *line = nullptr, *end = nullptr;
  PictureSaver* saver = nullptr;
  Toast* toast = nullptr;
  UiText* toastText = nullptr;
  std::string root = test::makeTempDir("pindora-save");
  std::vector<std::string> warnings;

  explicit SaveScene(bool turn = true) {
    setenv("TZ", "UTC0", 1);
    tzset();
    services.services.folders.data = root + "/data";
    services.services.folders.pictures = root + "/Pictures/Pindora";
    fs::create_directories(services.services.folders.data);
    // A painted sheet, opaque, with a clear surround in the first column.
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) put(*painted, x, y, {200, 40, 120, uint8_t(x == 0 ? 0 : 255)});
    }
    scene->beginBuild();
    Object* drawing = scene->createObject("Drawing");
    drawing->setTag("Drawing");
    drawing->add<SpriteRenderer>()->sprite = makeSprite(painted);
    line = scene->createObject("Line");
    line->setTag("Line");
    line->add<SpriteRenderer>()->sprite = makeSprite(lines);
    end = scene->createObject("End");
    end->setActive(false);
    Object* t = scene->createObject("Toast", end);
    t->setActive(false);
    toastText = t->add<UiText>();
    toast = t->add<Toast>();
    toast->Text = toastText;
    saver = scene->createObject("SaveToDevice", end)->add<PictureSaver>();
    saver->TurnQuarter = turn;
    saver->Message = toast;
    scene->finishBuild();
    frames(1);
    setLogSink([this](LogLevel level, const std::string& text) {
      if (level >= LogLevel::Warning) warnings.push_back(text);
    });
  }
  ~SaveScene() {
    setLogSink({});
    fs::remove_all(root);
  }
  // The end screen comes up; the join runs before its first frame.
  void finish() {
    end->setActive(true);
    frames(1);
  }
  std::string pictures() const { return services.services.folders.pictures; }
  std::string data() const { return services.services.folders.data; }
  void later(int seconds) { services.clock.time += std::chrono::seconds(seconds); }
};

TEST(PictureSaver, JoinsTheLinesIntoOpaquePixelsOnly) {
  SaveScene s;
  // Line colour and strength over the painted (200, 40, 120) at x = 1..4;
  // x = 5 is a painted pixel of alpha 0.99; x = 0 is the clear surround.
  put(*s.lines, 1, 7, {10, 20, 30, 255});
  put(*s.lines, 2, 7, {10, 20, 30, 0});
  put(*s.lines, 3, 7, {10, 20, 30, toByte(0.5f)});
  put(*s.lines, 4, 7, {255, 255, 255, 64});
  put(*s.lines, 5, 7, {10, 20, 30, 255});
  put(*s.painted, 5, 7, {200, 40, 120, toByte(0.99f)});
  put(*s.lines, 0, 7, {10, 20, 30, 255});
  const uint64_t version = s.painted->uploadVersion();
  s.finish();

  // What a float blend p + (l - p) * t stores.
  auto blended = [](Px p, Px l) {
    const float t = l.a / 255.0f;
    auto ch = [t](uint8_t a, uint8_t b) {
      return toByte(a / 255.0f + (b / 255.0f - a / 255.0f) * t);
    };
    return Px{ch(p.r, l.r), ch(p.g, l.g), ch(p.b, l.b), 255};
  };
  const Px paint{200, 40, 120, 255};
  struct Case {
    int x;
    Px expected;
  } cases[] = {
      {1, {10, 20, 30, 255}},
      {2, paint},
      {3, {105, 30, 75, 255}},
      {4, blended(paint, {255, 255, 255, 64})},
      {5, {200, 40, 120, toByte(0.99f)}},
      {0, {200, 40, 120, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x = " + std::to_string(c.x));
    EXPECT_EQ(at(*s.painted, c.x, 7), c.expected);
  }
  EXPECT_EQ(blended(paint, {10, 20, 30, toByte(0.5f)}), (Px{105, 30, 75, 255}));
  // The player sees the joined picture: it was uploaded, and the lines that
  // are now part of it are hidden.
  EXPECT_GT(s.painted->uploadVersion(), version);
  EXPECT_FALSE(s.line->activeInHierarchy());
}

TEST(PictureSaver, LineArtOfAnotherSizeIsReportedAndThePictureStillSaves) {
  SaveScene s;
  s.lines = std::make_shared<Texture>(256, 192);
  s.line->get<SpriteRenderer>()->sprite = makeSprite(s.lines);
  const std::vector<uint8_t> before(s.painted->data(), s.painted->data() + s.painted->byteSize());
  s.finish();
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_NE(s.warnings[0].find("not the size of the picture"), std::string::npos) << s.warnings[0];
  EXPECT_TRUE(std::equal(before.begin(), before.end(), s.painted->data()));
  s.saver->SaveThePicture();
  EXPECT_EQ(s.services.mediaIndex.files.size(), 1u);
}

TEST(PictureSaver, SavesTheCopyTurnedAQuarterClockwise) {
  SaveScene s;
  const Px red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  put(*s.painted, 1, 0, red);                   // bottom left (the surround is x = 0)
  put(*s.painted, SaveScene::W - 1, 0, blue);   // bottom right
  put(*s.painted, 1, SaveScene::H - 1, green);  // top left
  s.finish();
  s.saver->SaveThePicture();

  const std::string file = s.pictures() + "/CutePicture2026-12-24_09-30-00.png";
  std::string error;
  TexturePtr saved = loadPng(file, &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_EQ(saved->width(), 384);
  ASSERT_EQ(saved->height(), 512);
  EXPECT_EQ(saved->format(), TextureFormat::RGBA8);
  // Turned clockwise: bottom left goes to top left, bottom right to bottom
  // left, top left to top right.
  EXPECT_EQ(at(*saved, 0, 510), red);
  EXPECT_EQ(at(*saved, 0, 0), blue);
  EXPECT_EQ(at(*saved, 383, 510), green);
  EXPECT_EQ(at(*saved, 0, 511).a, 0);  // the surround column, now the top row
  EXPECT_EQ(s.services.mediaIndex.files, std::vector<std::string>{file});

  // A scene whose art is drawn upright saves it as it is.
  SaveScene upright(false);
  put(*upright.painted, 1, 0, red);
  upright.finish();
  upright.saver->SaveThePicture();
  TexturePtr same = loadPng(upright.pictures() + "/CutePicture2026-12-24_09-30-00.png", &error);
  ASSERT_TRUE(same) << error;
  EXPECT_EQ(same->width(), 512);
  EXPECT_EQ(at(*same, 1, 0), red);
}

TEST(PictureSaver, EachSaveIsANewFileAndTheFirstMakesTheFolder) {
  SaveScene s;
  s.finish();
  ASSERT_FALSE(fs::exists(s.pictures()));
  s.saver->SaveThePicture();
  EXPECT_TRUE(fs::is_directory(s.pictures()));
  EXPECT_TRUE(s.toast->object().activeSelf());
  EXPECT_EQ(s.toastText->text, "Saved to Pictures/Pindora");
  s.later(65);
  s.saver->SaveThePicture();
  const std::vector<std::string> expected = {"CutePicture2026-12-24_09-30-00.png",
                                             "CutePicture2026-12-24_09-31-05.png"};
  EXPECT_EQ(filesIn(s.pictures()), expected);
  // Moved, not copied: nothing stays in the private folder.
  EXPECT_TRUE(filesIn(s.data()).empty());
  EXPECT_EQ(s.services.mediaIndex.files.size(), 2u);
  EXPECT_TRUE(s.warnings.empty());
}

TEST(PictureSaver, ANameThatIsTakenKeepsBothFiles) {
  SaveScene s;
  s.finish();
  fs::create_directories(s.pictures());
  const std::string taken = s.pictures() + "/CutePicture2026-12-24_09-30-00.png";
  std::ofstream(taken) << "a picture saved before";
  // The same second twice, as a quick double press gives.
  s.saver->SaveThePicture();
  s.saver->SaveThePicture();
  const std::vector<std::string> expected = {"CutePicture2026-12-24_09-30-00-2.png",
                                             "CutePicture2026-12-24_09-30-00-3.png",
                                             "CutePicture2026-12-24_09-30-00.png"};
  EXPECT_EQ(filesIn(s.pictures()), expected);
  std::ifstream in(taken);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "a picture saved before");
  EXPECT_TRUE(loadPng(s.pictures() + "/" + expected[0]));
}

TEST(PictureSaver, AFailedStepKeepsTheFileInThePrivateFolderAndTheGameRunning) {
  struct Case {
    const char* what;
    const char* blocker;  // a regular file where a folder should be
    bool pictures;        // the pictures folder fails, else the private one
  } cases[] = {
      {"pictures folder is a file", "Pictures/Pindora", true},
      {"pictures folder's parent is a file", "Pictures", true},
      {"private folder is a file", "data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveScene s;
    s.finish();
    const std::string blocker = s.root + "/" + c.blocker;
    fs::remove_all(blocker);
    fs::create_directories(fs::path(blocker).parent_path());
    std::ofstream(blocker) << "in the way";
    s.saver->SaveThePicture();
    s.frames(3);

    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_NE(s.warnings[0].find(blocker), std::string::npos) << s.warnings[0];
    EXPECT_EQ(s.toastText->text, "Could not save the picture");
    EXPECT_TRUE(s.services.mediaIndex.files.empty());
    if (c.pictures) {
      // The written file stays where it was written, whole.
      const std::vector<std::string> kept = filesIn(s.data());
      ASSERT_EQ(kept, std::vector<std::string>{"CutePicture2026-12-24_09-30-00.png"});
      EXPECT_TRUE(loadPng(s.data() + "/" + kept[0]));
      EXPECT_NE(s.warnings[0].find(s.data() + "/" + kept[0]), std::string::npos) << s.warnings[0];
    }
    // Once the way is clear the next save goes through.
    fs::remove(blocker);
    s.later(1);
    s.saver->SaveThePicture();
    EXPECT_EQ(s.services.mediaIndex.files.size(), 1u);
    EXPECT_EQ(s.toastText->text, "Saved to Pictures/Pindora");
  }
}

TEST(Toast, ShowsItsLineThenFadesAndHides) {
  test::SceneFixture f;
  f.scene->beginBuild();
  Object* o = f.scene->createObject("Toast");
  o->setActive(false);
  auto* pill = o->add<UiImage>();
  pill->colour = {0.2f, 0.2f, 0.4f, 0.8f};
  auto* text = o->add<UiText>();
  auto* toast = o->add<Toast>();
  toast->Text = text;
  toast->Background = pill;
  toast->Duration = 1;
  toast->FadeTime = 0.5f;
  f.scene->finishBuild();

  toast->Show("Saved to Pictures/Pindora");
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(text->text, "Saved to Pictures/Pindora");
  f.frames(5, 0.25f);  // 1.25 s: halfway through the fade
  EXPECT_NEAR(text->colour.a, 0.5f, 1e-4);
  EXPECT_NEAR(pill->colour.a, 0.4f, 1e-4);
  // A new line starts over at full strength.
  toast->Show("Could not save the picture");
  EXPECT_NEAR(pill->colour.a, 0.8f, 1e-4);
  f.frames(6, 0.25f);
  EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace pindora
