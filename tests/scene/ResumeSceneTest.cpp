// The picture in progress on the game's own scene: pindora-sim killed with
// SIGKILL after a stroke end starts again, "Continue" brings back the same
// pixels, stencil and gradient, and the bot finishes the picture; a saved
// picture that does not fit the game is moved aside with one log line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Runner.h"
#include "canvas/AutoPaintMe.h"
#include "flow/PictureResume.h"
#include "flow/ResumeFile.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/TestSupport.h"

// Tests keeping and restoring an unfinished picture in two ways. With PINDORA_SIM_EXE defined, one
// test runs the sim as a process of its own, which a signal can stop mid-play, and compares it
// with an undisturbed reference run through dumped textures, tree dumps and stored money. The
// other tests use the ResumeInGame fixture, which runs a Runner inside the test process on a store
// in a temporary folder, puts a resume.bin beside it or reads the one play leaves there, and
// collects the log lines. Small script builders make the killed, reference and continued runs
// paint the same strokes.
extern char** environ;

namespace pindora {
namespace {

namespace fs = std::filesystem;

// Level 3, as the player counts.
const std::string kLevel = "GamePlay/Levels/Уровень 2";
// Counted from the source tree, so the states made by someState follow the content when levels are
// added.
const int kLevels = test::levelFolders(PINDORA_SOURCE_DIR);

std::string readFile(const fs::path& p) {
  // A file that cannot be opened gives an empty string and no error, so failure messages can read
  // err.txt whether or not it was made.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  // The stream is a temporary, closed at the end of this statement, so a sim started next reads
  // the whole text. An existing file is replaced.
  std::ofstream(p, std::ios::binary) << text;
}

// The lines of a tree dump for the swatches of one palette: whether each is
// shown and whether its outline (picked into the gradient) is on.
std::string swatchLines(const std::string& tree, const std::string& palette) {
  std::istringstream in(tree);
  std::string line, out;
  while (std::getline(in, line)) {
    // Relies on the dump putting an object's path and its state on the same line. The order is
    // kept, so comparing two results also compares the order of the swatches; no match gives an
    // empty string.
    if (line.find(palette + "/Colour") != std::string::npos) out += line + "\n";
  }
  return out;
}

std::vector<fs::path> setAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The plain resume.bin does not match.
    if (e.path().filename().string().rfind("resume.bin.broken-", 0) == 0) out.push_back(e.path());
  }
  return out;
}

#ifdef PINDORA_SIM_EXE
int runSim(const fs::path& dir, const std::string& script) {
  writeFile(dir / "script.sim", script);
  // The shell changes into dir first, so relative names in a script, such as next.png, belong to
  // that run's folder. The script and both output files are replaced at each run.
  const std::string cmd = "cd '" + dir.string() +
                          "' && '" PINDORA_SIM_EXE
                          "' --store store.db --script script.sim > out.txt 2> err.txt";
  const int rc = std::system(cmd.c_str());
  // system returns a wait status, not the exit code, so it has to be unpacked. A sim ended by a
  // signal gives -1, which cannot be mistaken for a real exit code.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

int32_t storedMoney(const fs::path& dir) {
  auto store = SqliteStore::open((dir / "store.db").string());
  // A store that does not open gives -1, an amount the test's last check refuses.
  return store ? store->getInt("Money") : -1;
}

// The first stencil coloured by the bot, then two colours and one stroke of
// the second.
std::string halfway(const fs::path& d) {
  // The dumps go to full paths under d because the killed sim is spawned directly and keeps the
  // test's own working directory. Object paths stand in quotes since the level's name contains a
  // space.
  return "tap MenuCanvas/Play\n"
         "autoplay 1\n"
         "seconds 2\n"
         "tap \"" +
         kLevel +
         "/Palette 1/Colour 0\"\n"
         "seconds 0.5\n"
         "tap \"" +
         kLevel +
         "/Palette 1/Colour 1\"\n"
         "seconds 0.5\n"
         "press-pixel 150 100\nmove-pixel 150 140\nmove-pixel 160 180\nmove-pixel 170 220\n"
         "release\n"
         "frames 3\n"
         "dump-texture \"" +
         kLevel + "/Drawing\" " + (d / "picture.png").string() + "\n" + "dump-texture \"" + kLevel +
         "/Stencil 1\" " + (d / "card.png").string() + "\n" + "dump-tree " +
         (d / "before.json").string() + "\n";
}

// The next stroke, with the same brush and gradient, partly over the card.
std::string nextStroke(const std::string& check) {
  // With dump-texture the reference run writes next.png and nextcard.png; with expect-texture the
  // continued run is held against those same files.
  return "press-pixel 300 250\nmove-pixel 300 200\nmove-pixel 290 150\nmove-pixel 280 60\n"
         "release\nframes 3\n" +
         check + " \"" + kLevel + "/Drawing\" next.png\n" + check + " \"" + kLevel +
         "/Stencil 1\" nextcard.png\n";
}

TEST(ResumeScene, KilledAfterAStrokeEndContinuesWithTheSamePaintAndFinishes) {
  test::TempDir tmp("pindora-resume");
  const fs::path dir = tmp.path() / "killed", ref = tmp.path() / "reference";
  fs::create_directories(dir);
  ASSERT_EQ(runSim(dir, "set-int actualLevel 2\nset-int MaxLevel 2\nframes 1\n"), 0);
  // Copied only after the levels are set, so both folders start from the same store, at level
  // index 2.
  fs::copy(dir, ref);

  // What play gives when nothing stops it: the next stroke and the end.
  ASSERT_EQ(runSim(ref, halfway(ref) + nextStroke("dump-texture") + "autoplay\n"), 0)
      << readFile(ref / "err.txt");

  // The same play, killed while the sim waits for its next line.
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_adddup2(&acts, in[0], 0);
  // The child must not keep its own copy of the write end, or it would never see the end of its
  // input while it lives.
  posix_spawn_file_actions_addclose(&acts, in[1]);
  const std::string out1 = (dir / "out1.txt").string(), err1 = (dir / "err1.txt").string();
  posix_spawn_file_actions_addopen(&acts, 1, out1.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&acts, 2, err1.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string store = (dir / "store.db").string();
  const char* argv[] = {PINDORA_SIM_EXE, "--store", store.c_str(), "--script", "-", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, PINDORA_SIM_EXE, &acts, nullptr, const_cast<char**>(argv), environ),
            0);
  posix_spawn_file_actions_destroy(&acts);
  close(in[0]);
  // dump-store comes last, so the appearance of stored.json tells that the lines before it have
  // been carried out.
  const std::string script = halfway(dir) + "dump-store " + (dir / "stored.json").string() + "\n";
  // The write end stays open until after the kill. Closing it here would end the script, and the
  // sim could exit by itself first.
  ASSERT_EQ(write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  // At most 600 waits of 100 ms, so one minute.
  for (int i = 0; i < 600 && !fs::exists(dir / "stored.json"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(dir / "stored.json")) << readFile(err1);
  // The state is written off the frame thread; give it the time a frame or
  // two would.
  for (int i = 0; i < 50 && !fs::exists(dir / "resume.bin"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // An earlier save would leave a file of the same name, so its presence alone does not show that
  // the last stroke is in it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  // Makes sure the signal ended the sim, not an exit of its own, which could have saved on the way
  // out.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(dir / "resume.bin"));
  // Both runs must have painted alike up to here, or the reference's next stroke would be no
  // measure for the continued run.
  EXPECT_EQ(readFile(dir / "picture.png"), readFile(ref / "picture.png"));

  fs::copy_file(ref / "next.png", dir / "next.png");
  fs::copy_file(ref / "nextcard.png", dir / "nextcard.png");
  // The picture and card are compared before anything is painted. Then the reference's stroke is
  // repeated without choosing colours again, so equal pixels show that brush and gradient came
  // back too. Finishing index 2 must raise MaxLevel from 2 to 3.
  const int rc = runSim(dir,
                        "expect-active MenuCanvas/Continue 1\n"
                        "expect-active MenuCanvas/Play 0\n"
                        "tap MenuCanvas/Continue\n"
                        "seconds 3\n"
                        "expect-int actualLevel 2\n"
                        "expect-texture \"" +
                            kLevel +
                            "/Drawing\" picture.png\n"
                            "expect-texture \"" +
                            kLevel +
                            "/Stencil 1\" card.png\n"
                            "expect-active \"" +
                            kLevel +
                            "/Palette 0\" 0\n"
                            "expect-active \"" +
                            kLevel +
                            "/Palette 1\" 1\n"
                            "dump-tree after.json\n" +
                            nextStroke("expect-texture") +
                            "autoplay\n"
                            "expect-int MaxLevel 3\n");
  EXPECT_EQ(rc, 0) << readFile(dir / "err.txt") << readFile(dir / "out.txt");
  const std::string palette = kLevel + "/Palette 1";
  const std::string before = swatchLines(readFile(dir / "before.json"), palette);
  EXPECT_NE(before, "");
  EXPECT_EQ(swatchLines(readFile(dir / "after.json"), palette), before)
      << "the gradient's swatches differ";
  EXPECT_NE(readFile(dir / "out.txt").find("level 3: 3 stencils"), std::string::npos)
      << readFile(dir / "out.txt");
  EXPECT_FALSE(fs::exists(dir / "resume.bin")) << "a finished picture is forgotten";
  // The colours collected before the kill are paid once, as without it.
  EXPECT_EQ(storedMoney(dir), storedMoney(ref));
  // Two stores that failed to open, or two that were never paid, would also be equal.
  EXPECT_GT(storedMoney(dir), 0);
}
#endif

// A state the game scene could have saved, for a level of this count.
PictureState someState(int levels) {
  PictureState s;
  s.level = 2;
  s.levelCount = levels;
  s.maskNames = {"a", "b", "c"};
  s.openPixels = {1, 2, 3};
  s.stencil = 1;
  s.width = 4;
  s.height = 2;
  // 4 by 2 pixels at 4 bytes each make 32 bytes, for the card as well. The mask names are
  // invented, so the state passes at the start and is refused only once the level's own stencils
  // are compared.
  s.picture = std::make_shared<const std::vector<uint8_t>>(32, 255);
  s.card = std::make_shared<const std::vector<uint8_t>>(32, 7);
  return s;
}

std::string bytesOf(const PictureState& s) {
  const std::vector<uint8_t> b = encodePictureState(s);
  return std::string(b.begin(), b.end());
}

class ResumeInGame : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([this](LogLevel, const std::string& line) { log_.push_back(line); });
  }
  // The sink holds this fixture, and log_ is destroyed before runner_, so it must be gone before a
  // closing Runner could log into it.
  void TearDown() override { setLogSink(nullptr); }

  // Starts the game scene on a store beside the given resume file, or none.
  void start(const std::string& resume) {
    // The file has to be in place before the Runner starts, as the menu's choice between Continue
    // and Play depends on it.
    if (!resume.empty()) writeFile(fs::path(tmp_.path()) / "resume.bin", resume);
    RunnerOptions options;
    options.scene = PINDORA_SOURCE_DIR "/content/scene/game.json";
    options.store = (fs::path(tmp_.path()) / "store.db").string();
    runner_ = std::make_unique<Runner>(options);
    std::ostringstream err;
    ASSERT_TRUE(runner_->start(err)) << err.str();
  }
  int run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    const int rc = runner_->runScript(in, "test", out, err);
    // A script must also leave no error text. The code is returned because gtest's ASSERT macros
    // work only in void functions.
    EXPECT_EQ(err.str(), "");
    return rc;
  }
  std::vector<std::string> resumeLines() const {
    std::vector<std::string> out;
    for (const std::string& l : log_) {
      if (l.find("PictureResume") != std::string::npos) out.push_back(l);
    }
    return out;
  }

  test::TempDir tmp_{"pindora-resume"};
  std::unique_ptr<Runner> runner_;
  std::vector<std::string> log_;
};

TEST_F(ResumeInGame, FilesThatDoNotFitTheGameGoAsideAndPlayStartsFresh) {
  std::string damaged = bytesOf(someState(kLevels));
  // One flipped bit in the middle leaves the length as it was, so only the check sum can tell.
  damaged[damaged.size() / 2] ^= 0x40;
  // The first case is encoded whole and fails only on its level count. Of the cut ones, 40 bytes
  // still get as far as the check sum, while 12 are refused as too short.
  const struct {
    const char* what;
    std::string bytes;
    std::string says;
  } cases[] = {
      {"another level count", bytesOf(someState(kLevels + 2)),
       "the game has " + std::to_string(kLevels) + " levels"},
      {"damaged bytes", damaged, "check sum"},
      {"cut short", bytesOf(someState(kLevels)).substr(0, 40), "check sum"},
      {"shorter than any state", bytesOf(someState(kLevels)).substr(0, 12), "ends early"},
      {"not ours", "hello", "not a picture in progress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one folder, so the file set aside by the case before must go, or the count
    // of one would fail.
    for (const fs::path& p : setAside(tmp_.path())) fs::remove(p);
    log_.clear();
    start(c.bytes);
    ASSERT_EQ(
        run("frames 2\nexpect-active MenuCanvas/Continue 0\nexpect-active MenuCanvas/Play 1\n"),
        Runner::kOk);
    const std::vector<fs::path> aside = setAside(tmp_.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), c.bytes) << "moved, not changed";
    EXPECT_FALSE(fs::exists(fs::path(tmp_.path()) / "resume.bin"));
    const std::vector<std::string> lines = resumeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
    // start builds the new Runner before the assignment destroys the old one; without this, both
    // would exist for a moment on the same store path.
    runner_.reset();
  }
}

TEST_F(ResumeInGame, AStateOfOtherStencilsGoesAsideWhenContinued) {
  // It names the level's place right, but not its masks.
  start(bytesOf(someState(kLevels)));
  // The level count fits, so Continue is offered. The refusal comes when the level is loaded, yet
  // actualLevel is still 2: the level opens, only without the saved paint.
  ASSERT_EQ(run("frames 2\nexpect-active MenuCanvas/Continue 1\ntap MenuCanvas/Continue\n"
                "seconds 2\nexpect-int actualLevel 2\n"),
            Runner::kOk);
  const std::vector<std::string> lines = resumeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("stencil 0 of level 3 is not the one it was saved with"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(setAside(tmp_.path()).size(), 1u);
  // The level starts fresh, on its first stencil.
  Object* drawing = runner_->scene().findWithTag("Drawing");
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(runner_->scene().find(kLevel + "/Palette 0")->activeSelf());
}

TEST_F(ResumeInGame, TheUndoButtonTakesAStrokeBackAndBackForgetsThePicture) {
  start("");
  const std::string level = "GamePlay/Levels/Уровень 0";
  ASSERT_EQ(run("tap MenuCanvas/Play\nseconds 4\ntap \"" + level +
                "/Palette 0/Colour 0\"\n"
                "seconds 0.5\n"),
            Runner::kOk);
  Scene& scene = runner_->scene();
  auto* undo = scene.find("PlayCanvas/Save/Undo")->get<UiButton>();
  auto* resume = scene.find("GamePlay/Resume")->get<PictureResume>();
  const Texture& picture = *scene.find(level + "/Drawing")->get<AutoPaintMe>()->tex;
  // A copy, since picture refers to the live texture that the stroke is about to change.
  const std::vector<Colour> blank = picture.getPixels();
  EXPECT_FALSE(undo->interactable);

  ASSERT_EQ(run("press-pixel 200 100\nmove-pixel 200 150\nmove-pixel 210 200\nrelease\nframes 2\n"),
            Runner::kOk);
  ASSERT_FALSE(picture.getPixels() == blank);
  EXPECT_TRUE(undo->interactable);
  // States are written off the frame thread, so the test calls flush before it looks for the file.
  resume->flush();
  const fs::path file = fs::path(tmp_.path()) / "resume.bin";
  ASSERT_TRUE(fs::exists(file));

  // One click, and the file follows the picture back.
  ASSERT_EQ(run("tap PlayCanvas/Save/Undo\nframes 2\n"), Runner::kOk);
  EXPECT_TRUE(picture.getPixels() == blank);
  EXPECT_FALSE(undo->interactable);
  resume->flush();
  std::string error;
  auto saved = readPictureState(file.string(), &error);
  ASSERT_TRUE(saved) << error;
  // The saved bytes go into a Texture of the saved size so that both sides are compared as
  // getPixels gives them.
  Texture back(saved->width, saved->height);
  std::copy(saved->picture->begin(), saved->picture->end(), back.data());
  EXPECT_TRUE(back.getPixels() == blank);

  ASSERT_EQ(run("tap PlayCanvas/Back\nframes 3\nexpect-active MenuCanvas/Play 1\n"
                "expect-active MenuCanvas/Continue 0\n"),
            Runner::kOk);
  EXPECT_FALSE(fs::exists(file)) << "a picture left by the back button is forgotten";
  // Neither undoing nor leaving may log a PictureResume line; those are for files that were
  // refused.
  EXPECT_TRUE(resumeLines().empty());
}

}  // namespace
}  // namespace pindora
