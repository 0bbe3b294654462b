// The end screen's replay in the shipped game, after the bot has coloured a
// whole level: the recorded strokes paint the finished picture again byte
// for byte, the replay on screen grows from white and gives the picture
// back, and the film lands beside the saved pictures as an animated WebP.

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "export/PictureSaver.h"
#include "export/ReplayButton.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "stencils/StencilManager.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReplay = "PlayCanvas/End/Share/Replay";
constexpr const char* kSaveFilm = "PlayCanvas/End/Share/SaveReplay";
constexpr const char* kToast = "PlayCanvas/End/Share/Toast/Text";

// The shipped game at the end screen of level (from 0), its pictures going
// into root.
struct EndScreen {
  std::unique_ptr<Runner> runner;
  AutoPaintMe* canvas = nullptr;
  ReplayButton* button = nullptr;
  std::string root;

  explicit EndScreen(int level, const std::string& name) {
    root = test::makeTempDir(name);
    RunnerOptions options;
    options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
    options.seed = 7;
    runner = std::make_unique<Runner>(options);
    std::ostringstream err;
    EXPECT_TRUE(runner->start(err)) << err.str();
    Folders& folders = runner->services().services.folders;
    folders.pictures = root + "/Pictures/Pindora";
    // The scene reads the level when it is built.
    runner->store().setInt("MaxLevel", level);
    runner->store().setInt("actualLevel", level);
    runner->scene().loadScene();
    run("autoplay\nframes 90\n");
    Object* drawing = runner->scene().findWithTag("Drawing");
    canvas = drawing ? drawing->get<AutoPaintMe>() : nullptr;
    Object* replay = runner->scene().find(kReplay);
    button = replay ? replay->get<ReplayButton>() : nullptr;
  }
  ~EndScreen() { fs::remove_all(root); }

  void run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(runner->runScript(in, "test", out, err), Runner::kOk) << err.str();
  }
  const Texture& shown() {
    return *runner->scene().findWithTag("Drawing")->get<SpriteRenderer>()->sprite->texture;
  }
  std::string toast() { return runner->scene().find(kToast)->get<UiText>()->text; }
  // Frames until the film is made and saved, for at most a minute.
  void waitForFilm() {
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (button->makingFilm() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      runner->frame();
    }
    EXPECT_FALSE(button->makingFilm());
  }
  std::vector<fs::path> films() {
    std::vector<fs::path> out;
    const std::string folder = runner->services().services.folders.pictures;
    if (!fs::is_directory(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().extension() == ".webp") out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

size_t differing(const Texture& a, const Texture& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.byteSize(); ++i) n += a.data()[i] != b.data()[i];
  return n;
}

TEST(ReplayScene, TheReplayEndsOnTheFinishedPictureByteForByte) {
  // Level 1 has two stencils, level 9 more; the bot's ribbons run far over
  // the open parts onto the cards.
  for (int level : {0, 8}) {
    SCOPED_TRACE("level index " + std::to_string(level));
    EndScreen end(level, "pindora-replay-exact");
    ASSERT_NE(end.canvas, nullptr);
    const TimeLapse::Record& record = end.canvas->timeLapse.record();
    StencilManager* sm = end.canvas->object().get<StencilManager>();
    ASSERT_EQ(end.runner->store().getInt("actualLevel"), level);
    ASSERT_GE(sm->St.size(), level == 0 ? 2u : 3u);
    ASSERT_EQ(record.cards.size(), sm->St.size());
    size_t paintedCards = 0;
    for (size_t i = 0; i < sm->St.size(); ++i)
      paintedCards += differing(*sm->St[i], *record.cards[i]) > 0;
    EXPECT_EQ(paintedCards, sm->St.size()) << "every card took paint that crossed its border";

    TimeLapse::Replay replay(record);
    EXPECT_EQ(differing(replay.picture(), *record.picture), 0u);
    replay.stepTo(replay.total());
    // The end screen has joined the lines into the picture; so does a frame.
    Texture last(replay.picture());
    replayFrame(replay.picture(),
                end.runner->scene()
                    .find("PlayCanvas/End/Share/SaveToDevice")
                    ->get<PictureSaver>()
                    ->Line.get(),
                last);
    ASSERT_EQ(last.byteSize(), end.canvas->tex->byteSize());
    EXPECT_EQ(differing(last, *end.canvas->tex), 0u);
  }
}

// A picture left after its first stencil and continued at the next start:
// the replay starts from the picture as it was put back and still ends on
// the finished one.
TEST(ReplayScene, AContinuedPictureReplaysToTheFinishedPicture) {
  // Left after the first stencil, and after a stroke on the second, whose
  // card comes back painted.
  const std::string leftAt[] = {
      "autoplay 1\nseconds 2\n",
      "autoplay 1\nseconds 2\ntap \"GamePlay/Levels/Уровень 2/Palette 1/Colour 0\"\n"
      "seconds 0.5\npress-pixel 150 100\nmove-pixel 150 140\nmove-pixel 160 180\n"
      "move-pixel 170 220\nrelease\nseconds 1\n"};
  for (const std::string& left : leftAt) {
    SCOPED_TRACE(left);
    test::TempDir tmp("pindora-replay-resume");
    RunnerOptions options;
    options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
    options.store = (tmp.path() / "store.db").string();
    auto run = [](Runner& r, const std::string& script) {
      std::istringstream in(script);
      std::ostringstream out, err;
      EXPECT_EQ(r.runScript(in, "test", out, err), Runner::kOk) << err.str();
    };
    {
      Runner first(options);
      std::ostringstream err;
      ASSERT_TRUE(first.start(err)) << err.str();
      first.store().setInt("actualLevel", 2);
      first.store().setInt("MaxLevel", 2);
      first.scene().loadScene();
      run(first, "tap MenuCanvas/Play\n" + left);
      ASSERT_TRUE(first.finish(err)) << err.str();
    }
    ASSERT_TRUE(fs::exists(tmp.path() / "resume.bin"));
    Runner second(options);
    std::ostringstream err;
    ASSERT_TRUE(second.start(err)) << err.str();
    run(second, "tap MenuCanvas/Continue\nseconds 3\nautoplay\nframes 90\n");
    AutoPaintMe* canvas = second.scene().findWithTag("Drawing")->get<AutoPaintMe>();
    ASSERT_FALSE(canvas->timeLapse.empty());
    TimeLapse::Replay replay(canvas->timeLapse.record());
    EXPECT_GT(differing(replay.picture(), *canvas->WhiteTexture), 0u)
        << "the replay starts from the picture put back";
    replay.stepTo(replay.total());
    Texture last(replay.picture());
    const Object* saver = second.scene().find("PlayCanvas/End/Share/SaveToDevice");
    replayFrame(replay.picture(), saver->get<PictureSaver>()->Line.get(), last);
    EXPECT_EQ(differing(last, *canvas->tex), 0u);
  }
}

TEST(ReplayScene, TheReplayGrowsFromWhiteAndGivesTheEndScreenBack) {
  EndScreen end(2, "pindora-replay-screen");
  ASSERT_NE(end.button, nullptr);
  const Texture& finished = *end.canvas->tex;
  const std::vector<uint8_t> before(finished.data(), finished.data() + finished.byteSize());
  auto whiteShare = [](const Texture& t) {
    size_t white = 0;
    for (size_t i = 0; i < t.byteSize(); i += 4)
      white += t.data()[i] == 255 && t.data()[i + 1] == 255 && t.data()[i + 2] == 255;
    return static_cast<double>(white) / static_cast<double>(t.byteSize() / 4);
  };
  const double finishedWhite = whiteShare(finished);

  auto* replayButton = end.runner->scene().find(kReplay)->get<UiButton>();
  end.run("tap " + std::string(kReplay) + "\n");
  ASSERT_TRUE(end.button->replaying());
  EXPECT_FALSE(replayButton->interactable);
  EXPECT_NE(&end.shown(), &finished);
  const double start = whiteShare(end.shown());
  EXPECT_GT(start, finishedWhite + 0.3);
  end.run("seconds 5\n");
  const double middle = whiteShare(end.shown());
  EXPECT_LT(middle, start);
  // A second start, were one to come, goes on with the replay that runs.
  end.button->Replay();
  end.run("seconds 4.5\n");
  EXPECT_LE(whiteShare(end.shown()), middle);
  EXPECT_TRUE(end.button->replaying());
  end.run("seconds 1.5\n");
  EXPECT_NEAR(whiteShare(end.shown()), finishedWhite, 1e-9);
  end.run("seconds 1.5\n");
  EXPECT_FALSE(end.button->replaying());
  EXPECT_TRUE(replayButton->interactable);
  EXPECT_EQ(&end.shown(), &finished);
  EXPECT_EQ(std::memcmp(finished.data(), before.data(), before.size()), 0);
}

// The frames of a WebP animation, decoded, each RGBA from the top row.
struct Decoded {
  int width = 0, height = 0, frames = 0;
  std::vector<uint8_t> last;
};
Decoded decodeWebp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Decoded d;
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions o;
  WebPAnimDecoderOptionsInit(&o);
  o.color_mode = MODE_RGBA;
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &o);
  if (!dec) return d;
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(dec, &info);
  d.width = static_cast<int>(info.canvas_width);
  d.height = static_cast<int>(info.canvas_height);
  uint8_t* buf = nullptr;
  int ts = 0;
  while (WebPAnimDecoderHasMoreFrames(dec) && WebPAnimDecoderGetNext(dec, &buf, &ts)) {
    ++d.frames;
    d.last.assign(buf, buf + static_cast<size_t>(d.width) * d.height * 4);
  }
  WebPAnimDecoderDelete(dec);
  return d;
}

TEST(ReplayScene, TheFilmGoesBesideThePicturesOnceAPressAndNeverOverAFile) {
  EndScreen end(0, "pindora-replay-film");
  ASSERT_NE(end.button, nullptr);
  auto* saveButton = end.runner->scene().find(kSaveFilm)->get<UiButton>();
  // Pressed twice: one film, and the button rests while it is made.
  end.run("tap " + std::string(kSaveFilm) + "\ntap " + std::string(kSaveFilm) + "\n");
  EXPECT_TRUE(end.button->makingFilm());
  EXPECT_FALSE(saveButton->interactable);
  EXPECT_EQ(end.toast(), "Making the film…");
  end.waitForFilm();
  EXPECT_TRUE(saveButton->interactable);
  EXPECT_EQ(end.toast(), "Saved to Pictures/Pindora");
  std::vector<fs::path> films = end.films();
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0].filename(),
            "CutePicture" + fileTimeStamp(end.runner->services().clock.now()) + ".webp");
  const auto& index = end.runner->services().mediaIndex.files;
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(index.back(), films[0].string());

  // Ten seconds and more of frames, the last the finished picture with its
  // lines, top row first, within the loss of the encoding.
  Decoded d = decodeWebp(films[0]);
  const Texture& finished = *end.canvas->tex;
  ASSERT_EQ(d.width, finished.width());
  ASSERT_EQ(d.height, finished.height());
  EXPECT_GT(d.frames, 20);
  double error = 0;
  size_t opaque = 0, opaqueOnly = 0;
  const int w = d.width, h = d.height;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* a = d.last.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
      const uint8_t* b = finished.data() + (static_cast<size_t>(y) * w + x) * 4;
      if (b[3] != 255) {
        opaqueOnly += a[3] != 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) error += std::abs(a[c] - b[c]);
      ++opaque;
    }
  }
  EXPECT_LT(error / (3.0 * static_cast<double>(opaque)), 4.0);
  EXPECT_EQ(opaqueOnly, 0u) << "the film shows nothing where the picture is clear";

  // The same second again: the name is taken, and the first film stays.
  const auto firstSize = fs::file_size(films[0]);
  end.run("tap " + std::string(kSaveFilm) + "\n");
  end.waitForFilm();
  const fs::path first = films[0];
  films = end.films();
  ASSERT_EQ(films.size(), 2u);
  EXPECT_EQ(fs::file_size(first), firstSize);
  const fs::path second = films[0] == first ? films[1] : films[0];
  EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.webp");
}

TEST(ReplayScene, AFilmStillBeingMadeIsSavedWhenThePlayerPaintsAgain) {
  EndScreen end(0, "pindora-replay-leave");
  ASSERT_NE(end.button, nullptr);
  const int loads = end.runner->scene().loadsCompleted();
  end.run("tap " + std::string(kSaveFilm) + "\ntap PlayCanvas/End/Card/Retry\nframes 30\n");
  EXPECT_GT(end.runner->scene().loadsCompleted(), loads);
  EXPECT_EQ(end.films().size(), 1u);
}

TEST(ReplayScene, AFilmThatCannotBeSavedSaysSoAndIsKept) {
  EndScreen end(0, "pindora-replay-blocked");
  ASSERT_NE(end.button, nullptr);
  const Folders& folders = end.runner->services().services.folders;
  fs::create_directories(end.root + "/Pictures");
  std::ofstream(folders.pictures) << "in the way";
  end.run("tap " + std::string(kSaveFilm) + "\n");
  end.waitForFilm();
  EXPECT_EQ(end.toast(), "Could not save the film");
  // The written film waits in the private folder rather than being lost.
  size_t kept = 0;
  for (const auto& e : fs::directory_iterator(folders.data))
    kept += e.path().extension() == ".webp";
  EXPECT_EQ(kept, 1u);
  EXPECT_TRUE(fs::is_regular_file(folders.pictures));
}

}  // namespace
}  // namespace pindora
