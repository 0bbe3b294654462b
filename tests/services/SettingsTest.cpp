// Language variants, sound switches, the frame-rate label and the
// decorative bodies of the menu.

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "services/MovingObjects.h"
#include "services/MultiLanguage.h"
#include "services/MusicAndSoundControl.h"
#include "services/ShelfBody.h"
#include "services/ShowMeFPS.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

// Checks small menu services, each in a scene of its own: language variants, sound switches, the
// frame-rate label and the drifting decorative bodies. The language and sound tests treat the
// store as the lasting state: they write or toggle a value, then compare what the scene shows, in
// some cases after a reload. The label and body tests choose the frame length themselves or rely
// on the default of 60 frames a second. Physics results are held to limits where the push is
// random.
struct LanguageScene : SceneFixture {
  LanguageScene() {
    scene->setBuilder([](Scene& s) {
      Object* root = s.createObject("Languages");
      auto* ml = root->add<MultiLanguage>();
      for (int i = 0; i < 3; ++i) ml->Lang.push_back(s.createObject("L" + std::to_string(i), root));
      return true;
    });
  }
  MultiLanguage& ml() { return *scene->find("Languages")->get<MultiLanguage>(); }
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (auto& l : ml().Lang) out.push_back(l->activeSelf());
    return out;
  }
};

TEST(MultiLanguage, AFreshInstallShowsLanguageOneAndChangeLangDoesNothing) {
  LanguageScene f;
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  EXPECT_EQ(f.shown(), (std::vector<bool>{false, true, false}));
  f.ml().ChangeLang();
  EXPECT_EQ(f.shown(), (std::vector<bool>{false, true, false}));
  // The default is shown without being saved, so the store still tells a fresh install from a
  // player's choice.
  EXPECT_FALSE(f.store.has("LangCode"));
}

TEST(MultiLanguage, ChangeLangShowsTheStoredLanguage) {
  LanguageScene f;
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  // Writing the store changes nothing on screen by itself; ChangeLang() applies it.
  f.store.setInt("LangCode", 2);
  f.ml().ChangeLang();
  EXPECT_EQ(f.shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(f.ml().langCode(), 2);
  f.store.setInt("LangCode", 0);
  f.ml().ChangeLang();
  EXPECT_EQ(f.shown(), (std::vector<bool>{true, false, false}));
  // A reload shows it again from the store.
  f.scene->loadScene();
  f.frames(2);
  EXPECT_EQ(f.shown(), (std::vector<bool>{true, false, false}));
}

TEST(MultiLanguage, AStoredNumberOutsideTheVariantsShowsTheDefaultWithOneLine) {
  // With three variants the valid numbers are 0 to 2, so 3 is the first one past the end.
  for (int32_t bad : {3, -1, 1000}) {
    LanguageScene f;
    f.store.setInt("LangCode", bad);
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& t) { lines.push_back(t); });
    ASSERT_TRUE(f.scene->loadInitial());
    lines.clear();  // creation and the first activation each say it once
    f.ml().ChangeLang();
    setLogSink({});
    EXPECT_EQ(f.shown(), (std::vector<bool>{false, true, false})) << bad;
    EXPECT_EQ(lines.size(), 1u) << bad;
  }
}

struct SwitchScene : SceneFixture {
  SwitchScene() {
    scene->setBuilder([](Scene& s) {
      Object* sw = s.createObject("Switch");
      auto* c = sw->add<MusicAndSoundControl>();
      // The code becomes part of the store key: 1 gives "Sound1", which state() reads.
      c->SoundCode = 1;
      c->Line = s.createObject("Line", sw);
      for (int i = 0; i < 2; ++i) {
        auto* a = s.createObject("Source" + std::to_string(i))->add<AudioSource>();
        // Neither 0 nor 1, so a volume the switch has set can be told from an untouched one.
        a->volume = 0.4f;
        c->SoundUnderControl.push_back(a);
      }
      // Not under the switch: keeps its volume.
      s.createObject("Other")->add<AudioSource>()->volume = 0.4f;
      return true;
    });
  }
  MusicAndSoundControl& sw() { return *scene->find("Switch")->get<MusicAndSoundControl>(); }
  struct State {
    int32_t key;
    bool line;
    float v0, v1, other;
    // Lets EXPECT_EQ compare all five fields at once; a new field is included without further
    // work.
    bool operator==(const State&) const = default;
  };
  State state() {
    auto vol = [this](const char* p) { return scene->find(p)->get<AudioSource>()->volume; };
    // The fallback -7 is a value the switch does not store, so a key that was never written shows
    // up as a mismatch.
    return {store.getInt("Sound1", -7), scene->find("Switch/Line")->activeSelf(), vol("Source0"),
            vol("Source1"), vol("Other")};
  }
};

TEST(MusicAndSoundControl, AFreshSwitchIsOnAndTwoPressesReturnItsState) {
  SwitchScene f;
  ASSERT_TRUE(f.scene->loadInitial());
  // A fresh switch writes 1 to the store and sets its sources to full volume, not back to their
  // 0.4. The line is the mark for "off", so it is hidden here.
  SwitchScene::State on{1, false, 1, 1, 0.4f};
  EXPECT_EQ(f.state(), on);
  f.sw().ChangeTheOption();
  EXPECT_EQ(f.state(), (SwitchScene::State{0, true, 0, 0, 0.4f}));
  f.sw().ChangeTheOption();
  EXPECT_EQ(f.state(), on);
}

TEST(MusicAndSoundControl, AStoredOffStaysOffAfterAReload) {
  SwitchScene f;
  f.store.setInt("Sound1", 0);
  ASSERT_TRUE(f.scene->loadInitial());
  EXPECT_EQ(f.state(), (SwitchScene::State{0, true, 0, 0, 0.4f}));
  f.sw().ChangeTheOption();
  // The rebuilt sources start at 0.4 again, so volumes of 1 afterwards come from the stored value.
  f.scene->loadScene();
  f.frames(1);
  EXPECT_EQ(f.state(), (SwitchScene::State{1, false, 1, 1, 0.4f}));
}

TEST(ShowMeFPS, TheLabelShowsTheWholeFramesPerSecond) {
  struct Case {
    float dt;
    // The rate is cut to a whole number: 1 / 0.3 is 3.33 and shows as 3.
    const char* text;
  } cases[] = {{0.5f, "FPS: 2"}, {0.3f, "FPS: 3"}, {0.02f, "FPS: 50"}};
  for (auto& c : cases) {
    SceneFixture f;
    f.scene->setBuilder([](Scene& s) {
      Object* o = s.createObject("FPS");
      o->add<UiText>();
      o->add<ShowMeFPS>();
      return true;
    });
    ASSERT_TRUE(f.scene->loadInitial());
    f.frames(1, c.dt);
    EXPECT_EQ(f.scene->find("FPS")->get<UiText>()->text, c.text) << c.dt;
    // Paused, the last rate stays.
    f.scene->setTimeScale(0);
    f.frames(1, c.dt);
    EXPECT_EQ(f.scene->find("FPS")->get<UiText>()->text, c.text) << c.dt;
  }
}

TEST(MovingObjects, OnePushAndSpinWithinTheLimits) {
  // The push is random, so the limits are tried over twenty seeds, each of them repeatable.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SceneFixture f;
    f.scene->seed(seed);
    f.scene->setBuilder([](Scene& s) {
      auto* rb = s.createObject("Body")->add<Rigidbody>();
      // Without gravity or angular drag, the speeds after one step come from the push and spin
      // alone.
      rb->useGravity = false;
      rb->angularDrag = 0;
      s.find("Body")->add<MovingObjects>();
      return true;
    });
    ASSERT_TRUE(f.scene->loadInitial());
    // A frame of exactly one fixed step runs the physics once, which the limits below count on.
    f.frames(1, Scene::kFixedStep);
    auto* rb = f.scene->find("Body")->get<Rigidbody>();
    Vec3 v = rb->velocity, w = rb->angularVelocity;
    // One step of force 6 at most per axis, torque 2, on a unit mass.
    for (int i = 0; i < 3; ++i) {
      // Speed gained is force times step over mass, so 6 times the step is the most for a unit
      // mass; the small extra allows for float rounding.
      EXPECT_LE(std::abs(v[i]), 6 * Scene::kFixedStep + 1e-6f);
      EXPECT_LE(std::abs(w[i]), 2 * Scene::kFixedStep * 57.3f + 1e-3f);
    }
    EXPECT_GT(glm::length(v), 0.0f);
    // Applied once: the body coasts on.
    f.frames(5, Scene::kFixedStep);
    // Exact equality is meant: a second push, however small, would change the velocity.
    EXPECT_EQ(rb->velocity, v);
  }
}

TEST(ShelfBody, ADecorativeBodyFallsOntoItsShelfAndLiesStill) {
  SceneFixture f;
  f.scene->setBuilder([](Scene& s) {
    Object* canvas = s.createObject("Canvas");
    canvas->add<UiCanvas>();
    Object* drop = s.createObject("Drop", canvas);
    // The body starts 0.6 units above its shelf. The check after the first frame expects 60 on the
    // canvas, so one unit is 100 canvas units.
    drop->setLocalPosition({0, 0.6f, 0});
    auto* image = drop->add<UiImage>();
    // The image's own position marks the shelf: the body starts above y 130 and must come to rest
    // there.
    image->position = {200, 130};
    drop->add<Rigidbody>()->drag = 0.2f;
    drop->add<MovingObjects>();
    drop->add<ShelfBody>();
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  auto* image = f.scene->find("Canvas/Drop")->get<UiImage>();
  // The tolerance covers the little it has already fallen in that first frame.
  EXPECT_NEAR(image->position.y, 130 + 60, 1);
  f.frames(180);  // three seconds
  ASSERT_TRUE(f.scene->find("Canvas/Drop")->get<ShelfBody>()->resting());
  Vec2 rest = image->position;
  // Exact, because a resting body lies on the shelf line itself; x may drift a little from the
  // random push.
  EXPECT_EQ(rest.y, 130);
  EXPECT_NEAR(rest.x, 200, 10);
  // Two more seconds show that the rest is final and no later push or fall moves the image.
  f.frames(120);
  EXPECT_EQ(image->position, rest);
}

}  // namespace
}  // namespace pindora::test
