// The headless runner's script commands: pointer input on colliders and the
// interface, the pixel mapping of press-pixel, store commands, expectations
// and the exit status of bad lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "platform/physics.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The scene loader creates the probes, so the tests read what they saw from this shared list. It
// outlives a single test, which is why SetUp clears it.
std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

// Records pointer callbacks with the frame they came in, the picture pixel
// under the pointer at a press, and bound calls.
class ScriptProbe : public Component {
 public:
  // The press is noted before the pixel, so the pixel is the second entry. An object without the
  // Drawing tag, such as the box of probeScene, notes the press alone.
  void onPointerPress() override {
    note("press");
    if (IVec2 p; object().compareTag("Drawing") && pixelUnderPointer(p)) {
      events().push_back("pixel " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
  }
  void onPointerDrag() override { note("drag"); }
  void onPointerRelease() override { note("release"); }
  void Tap() { note("tap"); }
  void TapN(int n) { note("tap " + std::to_string(n)); }

 private:
  void note(const std::string& what) {
    // The frame number lets a test pin when a callback came, not just its order.
    events().push_back(what + "@" + std::to_string(scene().frameCount()));
  }
  // How the canvas maps the pointer to a pixel of the picture it shows.
  bool pixelUnderPointer(IVec2& out) {
    Camera* cam = scene().mainCamera();
    RaycastHit hit;
    // The hit lies on the collider's surface, not on the picture's plane; with a thick collider
    // and a slanted camera the two differ in x and z.
    if (!raycast(scene(), cam->screenPointToRay(scene().input().pointer), hit)) return false;
    const Sprite& s = *object().get<SpriteRenderer>()->sprite;
    Vec3 p = object().position(), sc = object().localScale(), h = hit.point;
    float y = object().eulerAngles().y;
    // Half the picture's extent in world units. A rect 64 pixels wide at 10 pixels per unit and
    // scale 1 gives a = 3.2, half of the 6.4 the collider has in the pixel test. The height takes
    // the z scale.
    float a = s.rect.width / s.pixelsPerUnit * sc.x * 0.5f;
    float b = s.rect.height * sc.z / s.pixelsPerUnit * 0.5f;
    float w = s.texture->width(), ht = s.texture->height();
    // Unturned, columns run along world x and rows along world z, both from the low edge. With p.x
    // = 0, a = 3.2 and 64 columns, a hit at x = 0 gives 3.2 / 6.4 * 64 = column 32. The cast cuts
    // the fraction off, so a hit anywhere within a pixel names that pixel.
    if (y == 0 || y == 180) {
      out = {static_cast<int>((h.x - (p.x - a)) / (2 * a) * w),
             static_cast<int>((h.z - (p.z - b)) / (2 * b) * ht)};
    } else {
      // Turned, columns run along world z from the high edge downwards, so both differences are
      // negative and the signs cancel. With p.z = 0 and a = 3.2, z = 3.2 gives column 0 and z = 0
      // gives -3.2 / -6.4, the middle. Rows run along world x.
      float nearZ = p.z + a, farZ = p.z - a;
      out = {static_cast<int>((h.z - nearZ) / (farZ - nearZ) * w),
             static_cast<int>((h.x - (p.x - b)) / (2 * b) * ht)};
    }
    return true;
  }
};

// The names that the script command call and the button's onClick look up. One method takes an
// argument and the other none, so both kinds of mismatch can be tried.
PINDORA_TEST_COMPONENT(ScriptProbe) {
  t.method("Tap", &ScriptProbe::Tap);
  t.method("TapN", &ScriptProbe::TapN);
}

const std::string kPicture = test::sourcePath("tests/platform/data/format/picture.png");

// A camera above the origin looking down, a box with a probe at the origin,
// and a button bound to the probe in the upper left corner.
std::string probeScene(const std::string& extraObjects = "") {
  // extraObjects goes in after the last root object, so it must begin with a comma. The button
  // passes 7 to TapN, which tells its click apart from a direct call of Tap.
  return R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Box", "components": [{"type": "BoxCollider", "size": [2, 0.2, 2]}, {"type": "ScriptProbe"}]},
    {"name": "Canvas", "components": [{"type": "UiCanvas"}], "children": [
      {"name": "Button", "components": [{"type": "UiButton", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "position": [100, -100], "onClick": [
          {"target": "Box", "component": "ScriptProbe", "method": "TapN", "argument": 7}]}]}]})" +
         extraObjects + "]}";
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events().clear();
    dir = test::makeTempDir("pindora-runner");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Starts a runner on scene; fails the test when it does not start.
  bool start(const std::string& scene, RunnerOptions options = {}) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // runner reads it.
    std::ofstream(dir + "/scene.json") << scene;
    options.scene = dir + "/scene.json";
    // Assigning destroys an earlier runner before the new one starts; the pixel test relies on
    // this to go through several scenes.
    runner = std::make_unique<Runner>(options);
    std::ostringstream err;
    bool ok = runner->start(err);
    // Reports the failure but still returns, so callers wrap start in ASSERT_TRUE: run needs a
    // started runner.
    EXPECT_TRUE(ok) << err.str();
    return ok;
  }

  int run(const std::string& script) {
    // Both streams are emptied, so checks see the last script's output alone. The runner itself
    // carries on, with its frame count, store and objects as the previous script left them.
    out.str("");
    err.str("");
    std::istringstream in(script);
    return runner->runScript(in, "t.sim", out, err);
  }

  std::string dir;
  std::unique_ptr<Runner> runner;
  std::ostringstream out, err;
};

TEST_F(RunnerTest, PressDragAndReleaseReachTheColliderInOrder) {
  ASSERT_TRUE(start(probeScene()));
  // Each input command runs a frame of its own: press is frame 1, the first move 2, frames 2
  // covers 3 and 4, the second move is 5 and release 6. The closing frame 7 must add nothing.
  ASSERT_EQ(run("press 640 360\nmove 650 360\nframes 2\nmove 5 5\nrelease\nframes 1\n"), 0)
      << err.str();
  // Dragged every frame while down, moved or not; released wherever it is.
  EXPECT_THAT(events(),
              ElementsAre("press@1", "drag@2", "drag@3", "drag@4", "drag@5", "release@6"));

  events().clear();
  // A press that misses the box leaves it out of the whole gesture, even though the pointer is
  // over it at the release.
  ASSERT_EQ(run("press 5 5\nmove 640 360\nrelease\n"), 0) << err.str();
  EXPECT_TRUE(events().empty());
}

TEST_F(RunnerTest, TapHitsInterfaceElementsBeforeCollidersAndCallCallsMethods) {
  ASSERT_TRUE(start(probeScene()));
  // A tap takes two frames, press and release. The button's click therefore comes in frame 2, the
  // box gets frames 3 and 4, and call runs no frame, so its tap is still noted in 4.
  ASSERT_EQ(run("tap Canvas/Button\ntap Box\ncall Box ScriptProbe Tap\n"), 0) << err.str();
  EXPECT_THAT(events(), ElementsAre("tap 7@2", "press@3", "release@4", "tap@4"));
}

TEST_F(RunnerTest, PressPixelIsMappedBackToThatPixel) {
  struct Case {
    const char* what;
    const char* camera;   // position, rotation and Camera fields
    const char* picture;  // transform of the picture
    float thickness;
  } cases[] = {
      {"straight", R"("position": [0, 10, 0], "rotation": [90, 0, 0])", R"("rotation": [90, 0, 0])",
       0.02f},
      {"moved and scaled", R"("position": [0, 10, 0], "rotation": [90, 0, 0])",
       R"("position": [1.5, 0, -0.7], "rotation": [90, 0, 0], "scale": [1.3, 1, 0.8])", 0.02f},
      {"turned", R"("position": [0, 10, 0], "rotation": [90, 0, 0])", R"("rotation": [90, 90, 0])",
       0.02f},
      {"thick collider, slanted camera", R"("position": [2, 8, -4], "rotation": [60, -20, 0])",
       R"("rotation": [90, 0, 0])", 0.6f},
      {"orthographic", R"("position": [0, 10, 0], "rotation": [90, 0, 0], "ortho": true)",
       R"("rotation": [90, 0, 0])", 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string camera = c.camera;
    bool ortho = camera.find("ortho") != std::string::npos;
    // The ortho entry is just a mark in the table. It is cut off here and written below as the
    // Camera's orthographic field.
    if (ortho) camera = camera.substr(0, camera.find(", \"ortho\""));
    // The picture is rotated to lie flat, so the collider's third size is its thickness along
    // world y. At 0.6 its upper face stands 0.3 above the picture, and press-pixel has to aim at
    // that face.
    std::string scene = std::string(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", )") +
                        camera + R"(, "components": [{"type": "Camera", "orthographic": )" +
                        (ortho ? "true" : "false") + R"(}]},
      {"name": "Picture", "tag": "Drawing", )" +
                        c.picture + R"(, "components": [
        {"type": "SpriteRenderer", "sprite": {"texture": ")" +
                        kPicture + R"(", "ppu": 10}},
        {"type": "BoxCollider", "size": [6.4, 3.2, )" +
                        std::to_string(c.thickness) + R"(]}, {"type": "ScriptProbe"}]}]})";
    ASSERT_TRUE(start(scene));
    // The two opposite corners catch an offset or a mirrored axis, which a pixel near the middle
    // might hide. Each script ends with release, because a second press while the pointer is down
    // is refused.
    for (IVec2 px : {IVec2{0, 0}, IVec2{63, 31}, IVec2{17, 9}, IVec2{40, 0}}) {
      events().clear();
      std::string line =
          "press-pixel " + std::to_string(px.x) + " " + std::to_string(px.y) + "\nrelease\n";
      ASSERT_EQ(run(line), 0) << err.str();
      // Stops here if the pixel entry is absent, since the next line indexes it.
      ASSERT_GE(events().size(), 2u);
      EXPECT_EQ(events()[1], "pixel " + std::to_string(px.x) + " " + std::to_string(px.y));
    }
  }
}

TEST_F(RunnerTest, StoreCommandsAndDumps) {
  ASSERT_TRUE(start(probeScene()));
  // Blanks around a text value are dropped and those inside kept: the value stored is "two  words"
  // with both inner spaces.
  ASSERT_EQ(run("set-int Money 150\nset-text Name  two  words \nset-text Gone x\ndelete Gone\n"
                "expect-int Money 150\nexpect-text Name two  words\nexpect-missing Gone\n"
                "dump-store -\n"),
            0)
      << err.str();
  // Comparing the whole object also shows that the deleted key is gone and that Money is stored as
  // a number, not as text.
  EXPECT_EQ(nlohmann::json::parse(out.str()),
            (nlohmann::json{{"Money", 150}, {"Name", "two  words"}}));

  ASSERT_EQ(run("dump-tree -\n"), 0) << err.str();
  auto tree = nlohmann::json::parse(out.str());
  // The dump is a flat list: the camera, the box, the canvas and the button, which is a child
  // named by its full path.
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_EQ(tree[0]["path"], "Main Camera");
  EXPECT_EQ(tree[0]["euler"], (nlohmann::json{90.0, 0.0, 0.0}));
  EXPECT_EQ(tree[0]["position"], (nlohmann::json{0.0, 10.0, 0.0}));
  EXPECT_EQ(tree[3]["path"], "Canvas/Button");
  EXPECT_EQ(tree[1]["components"], (nlohmann::json{{{"name", "BoxCollider"}, {"enabled", true}},
                                                   {{"name", "ScriptProbe"}, {"enabled", true}}}));
}

TEST_F(RunnerTest, SecondsRunsWholeFramesOfGameTime) {
  RunnerOptions o;
  // A quarter second is exact in binary, so rounding cannot disturb the frame counts below.
  o.dt = 0.25f;
  ASSERT_TRUE(start(probeScene(), o));
  ASSERT_EQ(run("seconds 1\n"), 0);
  EXPECT_EQ(runner->scene().frameCount(), 4u);
  // 0.3 seconds is 1.2 frames and rounds up to 2; with the 4 already run and 3 more, that makes 9.
  ASSERT_EQ(run("seconds 0.3\nframes 3\n"), 0);
  EXPECT_EQ(runner->scene().frameCount(), 9u);
}

TEST_F(RunnerTest, FailedExpectationsExitOneWithTheLine) {
  ASSERT_TRUE(start(probeScene()));
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"expect-int Money 150", "expect-int Money: expected integer 150, found integer 100"},
      {"expect-int Name 1", "expect-int Name: expected integer 1, found text \"abc\""},
      {"expect-text Name abd", "expect-text Name: expected text \"abd\", found text \"abc\""},
      {"expect-text Nope x", "expect-text Nope: expected text \"x\", found missing"},
      {"expect-missing Money", "expect-missing Money: expected missing, found integer 100"},
      {"expect-active Box 0", "expect-active Box: expected 0, found 1"},
      {"expect-active Canvas/Gone 1", "expect-active Canvas/Gone: expected 1, found no object at"},
      {"expect-active #NoSuchTag 1", "expect-active #NoSuchTag: expected 1, found 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string script = "set-int Money 100\nset-text Name abc\n# comment\n\n" +
                         std::string(c.line) + "\nframes 1\n";
    EXPECT_EQ(run(script), Runner::kExpectFailed);
    EXPECT_THAT(err.str(), HasSubstr(std::string("t.sim:5: ") + c.message));
  }
  // A tag that no object carries counts as inactive, so expecting 0 succeeds, whereas a path to no
  // object was reported as such above.
  EXPECT_EQ(run("expect-active #NoSuchTag 0\nexpect-active Box 1\n"), 0) << err.str();
}

TEST_F(RunnerTest, ExpectTextureComparesWithAPngBesideTheScript) {
  ASSERT_TRUE(start(probeScene(R"(, {"name": "Picture", "components": [
    {"type": "SpriteRenderer", "sprite": {"texture": ")" +
                               kPicture + R"("}}]})")));
  TexturePtr picture = loadPng(kPicture);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(savePng(*picture, dir + "/same.png"));
  // A copy, so changing one pixel leaves the loaded picture as it was.
  Texture changed = *picture;
  changed.setPixel(5, 3, Colour{1, 0, 0, 1});
  ASSERT_TRUE(savePng(changed, dir + "/changed.png"));
  ASSERT_TRUE(savePng(Texture(4, 4), dir + "/small.png"));

  // Unlike run, this gives the script a name inside the temporary directory, because the PNG names
  // are looked up beside the script.
  auto runAt = [&](const std::string& line) {
    err.str("");
    std::istringstream in(line + "\n");
    return runner->runScript(in, dir + "/t.sim", out, err);
  };
  EXPECT_EQ(runAt("expect-texture Picture same.png"), 0) << err.str();
  EXPECT_EQ(runAt("expect-texture Picture changed.png"), Runner::kExpectFailed);
  EXPECT_THAT(err.str(),
              HasSubstr("t.sim:1: expect-texture Picture: expected the pixels of " + dir +
                        "/changed.png, found 1 pixels differing, the first at "
                        "(5, 3): "));
  // A picture of another size is a failed expectation. A file that cannot be read or an object
  // without a sprite is bad input, with a different exit status.
  EXPECT_EQ(runAt("expect-texture Picture small.png"), Runner::kExpectFailed);
  EXPECT_THAT(err.str(), HasSubstr("expected 4 x 4 pixels"));
  EXPECT_EQ(runAt("expect-texture Picture missing.png"), Runner::kBadInput);
  EXPECT_EQ(runAt("expect-texture Box same.png"), Runner::kBadInput);
  EXPECT_THAT(err.str(), HasSubstr("'Box' shows no sprite"));
}

TEST_F(RunnerTest, BadLinesExitTwoWithTheLine) {
  ASSERT_TRUE(start(probeScene()));
  // Covers unknown commands, missing, surplus and malformed arguments, targets that do not exist
  // and files that cannot be written. 4294967296 is 2 to the 32nd, which would turn into 0 if it
  // were cut to 32 bits.
  const char* lines[] = {
      "jump 3",
      "frames",
      "frames -1",
      "frames 2x",
      "seconds soon",
      "press 1",
      "press 1 y",
      "move 1 2 3",
      "release now",
      "press-pixel 1 2",
      "tap Nowhere",
      "call Box ScriptProbe Nope",
      "call Box Missing Tap",
      "call Box ScriptProbe TapN",
      "set-int K 99999999999",
      "expect-active Box 2",
      "dump-texture Box out.png",
      "dump-tree /no/such/dir/t.json",
      "dump-store /dev/full",        // a full disk shows when the buffer goes out
      "call Box ScriptProbe Tap 5",  // Tap takes no argument
      "call Box ScriptProbe TapN 4294967296",
      "autoplay",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(run(std::string("frames 1\n") + line + "\nframes 1\n"), Runner::kBadInput);
    EXPECT_THAT(err.str(), HasSubstr("t.sim:2: "));
  }
  EXPECT_EQ(run("press 1 1\npress 2 2\n"), Runner::kBadInput);
  EXPECT_THAT(err.str(), HasSubstr("t.sim:2: press: the pointer is already down"));
  EXPECT_EQ(run("call Box ScriptProbe Tap 5\n"), Runner::kBadInput);
  EXPECT_THAT(err.str(), HasSubstr("ScriptProbe.Tap takes no argument, found 5"));
  // A script that is not text ends with an error, not silently with success.
  EXPECT_EQ(run(std::string("frames 1\nframes\0 1\n", 19)), Runner::kBadInput);
  // The script's length, 19, is given explicitly because a plain C string would end at the NUL: 9
  // characters for the first line, 6 for the word, the NUL, and 3 after it.
  EXPECT_THAT(err.str(), HasSubstr("t.sim:2: the line holds a NUL byte"));
}

// Writes the store could not save were dropped at exit with success.
TEST_F(RunnerTest, FinishSaysWhenTheStoreCouldNotSaveEverything) {
  RunnerOptions o;
  o.store = dir + "/store.db";
  ASSERT_TRUE(start(probeScene(), o));
  std::ostringstream said;
  // The starting point: with no write waiting, finish reports success.
  EXPECT_TRUE(runner->finish(said));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(o.store.c_str(), &other), SQLITE_OK);
  // An exclusive SQLite transaction on a second connection keeps the runner's writes out until it
  // is rolled back.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The command itself still succeeds; the failed save comes to light at finish.
  EXPECT_EQ(run("set-int Money 5\n"), Runner::kOk);
  EXPECT_FALSE(runner->finish(said));
  EXPECT_THAT(said.str(),
              HasSubstr("pindora-sim: the store " + o.store + " could not save every write"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // With the lock gone finish succeeds again, so one failure does not stick.
  EXPECT_TRUE(runner->finish(said));
}

// The window program shares the runner and names itself in what it says.
TEST_F(RunnerTest, MessagesNameTheProgram) {
  RunnerOptions o;
  o.program = "pindora";
  o.store = dir + "/store.db/in/a/file";
  // store.db is made a plain file, so a path leading through it as a directory cannot be opened.
  std::ofstream(dir + "/store.db") << "x";
  std::ofstream(dir + "/scene.json") << probeScene();
  o.scene = dir + "/scene.json";
  // Built by hand, since the fixture's start would count the expected failure as an error.
  Runner r(o);
  std::ostringstream said;
  EXPECT_FALSE(r.start(said));
  // Searching backwards from position 0 can match at the very beginning only, so this checks that
  // the message starts with the program's name.
  EXPECT_EQ(said.str().rfind("pindora: cannot open the store ", 0), 0u) << said.str();
}

TEST_F(RunnerTest, ASecondRunOnTheSameStoreStopsAndLeavesTheFirstOneItsStore) {
  RunnerOptions options;
  options.store = dir + "/store.db";
  ASSERT_TRUE(start(probeScene(), options));
  ASSERT_EQ(run("set-int Money 120\n"), Runner::kOk) << err.str();

  // Takes the options of the running one, so both name the same store.
  Runner second(runner->options());
  std::ostringstream secondErr;
  EXPECT_FALSE(second.start(secondErr));
  EXPECT_EQ(secondErr.str(), options.program + ": Pindora is already running with the store " +
                                 options.store + "; this one stops\n");
  // The first goes on with its own progress.
  ASSERT_EQ(run("set-int Money 170\nexpect-int Money 170\n"), Runner::kOk) << err.str();

  // Once it has gone, the store opens again with what it wrote.
  runner.reset();
  ASSERT_TRUE(start(probeScene(), options));
  // The new runner has been given no value, so 170 can come from the store alone.
  EXPECT_EQ(run("expect-int Money 170\n"), Runner::kOk) << err.str();
}

}  // namespace
}  // namespace pindora
