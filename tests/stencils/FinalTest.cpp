/*
 * Checks the change from painting to the end screen. EndScene builds a small level in which
 * FinalMoving is disabled and the confetti and final buttons are switched off; Final::ToFinal then
 * starts everything at once. The tests follow the objects that are switched on or off, the
 * one-second flight of level and camera to their target poses, and the components under the final
 * buttons that wake with them.
 */
#include "stencils/Final.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio.h"
#include "platform/physics.h"
#include "rewards/CrazyDiamond.h"
#include "rewards/GameResult.h"
#include "services/Tallo.h"
#include "stencils/ActivatingVictoryMusic.h"
#include "stencils/FinalMoving.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

// Compares component by component, so Euler angles that mean the same turn but differ by 360
// degrees do not match.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct EndScene : test::SceneFixture {
  Object *level, *drawing, *konfetti, *card1, *card2, *tools, *save, *quit, *buttons;
  Object *cam, *levelTarget, *camTarget, *rig;
  Final* final = nullptr;
  FinalMoving* moving = nullptr;
  BoxCollider* canvasCollider = nullptr;

  // The callback runs after the standard objects exist but before finishBuild. A test can
  // therefore hang its own objects under them, for example under buttons, and have them built
  // together with the rest.
  explicit EndScene(const std::function<void(EndScene&)>& more = {}) {
    scene->beginBuild();
    auto make = [&](const char* name, const char* tag = nullptr, Object* parent = nullptr) {
      Object* o = scene->createObject(name, parent);
      if (tag) o->setTag(tag);
      return o;
    };
    level = make("Level", "Level");
    drawing = make("Drawing", "Drawing");
    canvasCollider = drawing->add<BoxCollider>();
    konfetti = make("Konfetti");
    konfetti->setActive(false);
    card1 = make("Card1", "Stencil");
    card2 = make("Card2", "Stencil");
    tools = make("Tools");
    save = make("Save");
    quit = make("Quit");
    buttons = make("FinalButtons");
    buttons->setActive(false);

    cam = make("Camera");
    cam->setPosition({0, 10, 0});
    cam->setEulerAngles({90, 0, 0});
    // The targets hang under a rig that keeps moving: they must not follow it.
    rig = make("Rig");
    // The rig's offset must not show in the end poses: the level is later expected at exactly {0,
    // 1, 2}.
    rig->setPosition({5, 0, 0});
    levelTarget = make("LevelTarget", nullptr, rig);
    levelTarget->setPosition({0, 1, 2});
    camTarget = make("CamTarget", nullptr, rig);
    camTarget->setPosition({0, 4, -6});
    camTarget->setEulerAngles({30, 0, 0});

    moving = level->add<FinalMoving>();
    moving->FinalPosOfLevel = levelTarget;
    moving->FinalPosOfCamera = camTarget;
    moving->Cam = cam;
    // Kept disabled so that the flight cannot begin before ToFinal enables it.
    moving->setEnabled(false);

    Object* host = make("Final");
    final = host->add<Final>();
    final->Konfetti = konfetti;
    final->SaveButton = save;
    final->QuitButton = quit;
    final->FinalButtons = buttons;
    final->Tools = tools;
    if (more) more(*this);
    scene->finishBuild();
    frames(1);
  }
};

TEST(Final, StopsPaintingAndShowsTheEndScreen) {
  EndScene s;
  s.final->ToFinal();
  EXPECT_TRUE(s.moving->enabled());
  EXPECT_FALSE(s.canvasCollider->enabled());
  EXPECT_TRUE(s.konfetti->activeSelf());
  EXPECT_FALSE(s.card1->activeSelf());
  EXPECT_FALSE(s.card2->activeSelf());
  EXPECT_FALSE(s.tools->activeSelf());
  EXPECT_FALSE(s.save->activeSelf());
  EXPECT_FALSE(s.quit->activeSelf());
  EXPECT_TRUE(s.buttons->activeSelf());
}

TEST(FinalMoving, TurnsThePictureUpAndBringsTheCameraInOneSecond) {
  EndScene s;
  s.final->ToFinal();
  // Both targets have lost their parent by now, which is why moving the rig below cannot drag the
  // end poses along in mid-flight.
  EXPECT_EQ(s.levelTarget->parent(), nullptr);
  EXPECT_EQ(s.camTarget->parent(), nullptr);
  EXPECT_EQ(s.moving->camStPos, Vec3(0, 10, 0));

  s.rig->setPosition({50, 50, 50});
  // 25 frames of 0.02 s make 0.5 s. The level tilts from 0, the same as 360, towards 315, so half
  // way is 337.5. Its position is half of {0, 1, 2}, and the camera is midway between {0, 10, 0}
  // and {0, 4, -6}, at {0, 7, -3}.
  s.frames(25, 0.02f);  // half a second: half way
  EXPECT_NEAR(s.level->eulerAngles().x, 337.5f, 0.01f);
  expectNear(s.level->position(), {0, 0.5f, 1});
  expectNear(s.cam->position(), {0, 7, -3});

  // This brings the time to 1.1 s, past the end of the flight, so an overshoot beyond the targets
  // would show.
  s.frames(30, 0.02f);
  expectNear(s.level->eulerAngles(), {315, 0, 0});
  expectNear(s.level->position(), {0, 1, 2});
  expectNear(s.cam->position(), {0, 4, -6});
  expectNear(s.cam->eulerAngles(), {30, 0, 0});

  // At rest it stays put.
  s.frames(20, 0.02f);
  expectNear(s.level->eulerAngles(), {315, 0, 0});
  expectNear(s.level->position(), {0, 1, 2});
  expectNear(s.cam->position(), {0, 4, -6});
}

// A camera looking straight down and turned reads back as (90, 90, 0); the
// end pose (45, 0, 270) is a 45-degree tilt away. The turn must close in on
// it steadily, not roll the long way round the Euler branches.
TEST(FinalMoving, CameraTurnsTheShortWayToItsFinalPose) {
  EndScene s;
  s.cam->setEulerAngles({90, 0, 270});
  s.camTarget->setEulerAngles({45, 0, 270});
  const Quat target = s.camTarget->rotation();
  const float start = angleBetween(s.cam->rotation(), target);
  EXPECT_NEAR(start, 45, 0.01f);
  s.final->ToFinal();
  float last = start;
  for (int i = 0; i < 60; ++i) {
    s.frames(1, 0.02f);
    float now = angleBetween(s.cam->rotation(), target);
    // Each frame is measured against the one before, so a detour fails even if the final pose is
    // right. The small slack absorbs float rounding.
    EXPECT_LE(now, last + 1e-3f) << "frame " << i;
    last = now;
  }
  EXPECT_NEAR(angleBetween(s.cam->rotation(), target), 0, 0.01f);
}

TEST(Final, EndScreenPlaysTheVictoryOpensTheNextLevelAndCountsTheTotal) {
  ActivatingVictoryMusic* victory = nullptr;
  AudioSource* music = nullptr;
  CrazyDiamond* cd = nullptr;
  UiText* total = nullptr;
  // The callback fills the pointers declared above by reference. It runs inside the constructor,
  // so they are set once s exists.
  EndScene s([&](EndScene& e) {
    Scene& sc = *e.scene;
    Object* tallo = sc.createObject("Tallo");
    tallo->setTag("Tallo");
    Object* overlay = sc.createObject("Overlay");
    Object* collector = sc.createObject("Collector");
    collector->setTag("CrazyDiamond");
    cd = collector->add<CrazyDiamond>();
    // The end screen carries the victory music and the total.
    Object* v = sc.createObject("Victory", e.buttons);
    music = v->add<AudioSource>();
    victory = v->add<ActivatingVictoryMusic>();
    victory->AS = music;
    victory->AC = std::make_shared<AudioClip>();
    victory->AC->length = 3;
    victory->tallo = tallo->add<Tallo>();
    victory->Pulsation = overlay;
    victory->GeneralMaxLevel = 10;
    Object* t = sc.createObject("Total", e.buttons);
    total = t->add<UiText>();
    t->add<GameResult>()->CD = cd;
  });
  // Written after the build and still in time: the victory object sits under the buttons, which
  // stay inactive until ToFinal.
  s.store.setInt("actualLevel", 2);
  s.store.setInt("MaxLevel", 2);
  s.frames(1);
  cd->AddColorInCollection({1, 0, 0, 1});
  cd->AddColorInCollection({0, 1, 0, 1});
  EXPECT_FALSE(music->isPlaying());

  s.final->ToFinal();
  s.frames(1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(s.store.getInt("MaxLevel"), 3);
  EXPECT_EQ(s.scene->find("Overlay"), nullptr);
  // The total climbs over the frames instead of appearing at once: +2 after the first frame, +100
  // after 60 more.
  EXPECT_EQ(total->text, "+2");
  s.frames(60);
  EXPECT_EQ(total->text, "+100");
}

}  // namespace
}  // namespace pindora
