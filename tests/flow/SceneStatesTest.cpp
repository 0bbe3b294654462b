/*
 * Checks which view is up for each stored state and how the end-screen buttons move between views
 * by a reload. The stored "Scene" number picks the view when a fresh scene starts and is then set
 * back to 0, so it works once. A preloaded copy waits until it is released, so most button tests
 * let it reach that hold, press, run a frame and look the objects up again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowScene.h"
#include "flow/ChangeWindows.h"
#include "flow/PrefsDeleter.h"

namespace pindora {
namespace {

using test::FlowScene;

enum class Shows { Menu, Play, Chooser, Gallery };

// Checks most parts both ways, so something left over from another view fails as much as a missing
// part. The strip is left out for the chooser, and some parts are checked for one view only.
void expectShows(const FlowScene& f, Shows what) {
  EXPECT_EQ(f.shown("MainMenu/MainMenuCanvas"), what == Shows::Menu);
  EXPECT_EQ(f.shown("GamePlay/GamePlayCanvas"), what == Shows::Play);
  // The chooser's cards show the gradient strip once they start.
  if (what != Shows::Chooser) {
    EXPECT_EQ(f.shown("GamePlay/AddColor"), what == Shows::Play);
  }
  EXPECT_EQ(f.playing(), what == Shows::Play);
  EXPECT_EQ(f.shown("ChooseLevel"), what == Shows::Chooser);
  EXPECT_EQ(f.shown("Gallery"), what == Shows::Gallery);
  if (what == Shows::Chooser) {
    EXPECT_FALSE(f.shown("LevelPackage"));
    EXPECT_FALSE(f.shown("ChooseLevel/Dark"));
  }
  if (what == Shows::Gallery) {
    // The gallery puts away whole branches, parents included, and not just their canvases.
    EXPECT_FALSE(f.shown("MainMenu"));
    EXPECT_FALSE(f.shown("FirstCam"));
    EXPECT_FALSE(f.shown("GamePlay"));
  }
  // Play must start the music exactly once. A reload builds a new audio source, so the count
  // begins again with each copy.
  EXPECT_EQ(f.musicPlays(), what == Shows::Play ? 1 : 0);
  EXPECT_EQ(f.shown("CamBlock"), what == Shows::Play);
}

TEST(SceneStates, FirstStartShowsTheMainMenuWithEverythingAtZero) {
  FlowScene f;
  f.start();
  expectShows(f, Shows::Menu);
  for (const char* key : {"actualLevel", "MaxLevel", "Money", "Scene"}) {
    // With -1 as the default, only "Scene" turns out to be written, as 0; the other keys are still
    // absent after a first start.
    EXPECT_EQ(f.store.getInt(key, -1), key == std::string("Scene") ? 0 : -1) << key;
  }
  EXPECT_TRUE(f.shown("GamePlay/Levels/Level 0"));
}

TEST(SceneStates, TheStoredStateChoosesWhatTheFreshSceneShowsAndIsResetToZero) {
  struct Case {
    int state;
    Shows shows;
  };
  // 1, 2 and 3 have views of their own; 0 and the numbers without one, here 4, 7 and -1, give the
  // menu.
  const std::vector<Case> cases = {{0, Shows::Menu},    {1, Shows::Play}, {2, Shows::Chooser},
                                   {3, Shows::Gallery}, {7, Shows::Menu}, {-1, Shows::Menu},
                                   {4, Shows::Menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Scene " + std::to_string(c.state));
    FlowScene f;
    f.store.setInt("Scene", c.state);
    f.start();
    expectShows(f, c.shows);
    EXPECT_EQ(f.store.getInt("Scene", -1), 0);
  }
}

TEST(SceneStates, PlayStartsTheStoredLevel) {
  FlowScene f;
  f.store.setInt("Scene", 1);
  f.store.setInt("actualLevel", 4);
  f.start();
  for (int i = 0; i < FlowScene::kLevels; ++i) EXPECT_EQ(f.level(i)->activeSelf(), i == 4) << i;
}

TEST(SceneStates, RoutingRunAgainInTheSameSceneOpensTheGallery) {
  FlowScene f;
  f.start();
  f.store.setInt("Scene", 3);
  // The menu is already up at this point, so routing also has to hide it, without the help of a
  // fresh scene.
  f.at("System")->get<WhichScene>()->Route();
  expectShows(f, Shows::Gallery);
  EXPECT_EQ(f.store.getInt("Scene", -1), 0);
  EXPECT_EQ(f.scene->loadsCompleted(), 0);
}

TEST(SceneStates, AStoreWipeInTheSceneMakesEveryStartAFirstStart) {
  FlowScene f;
  // Added last, yet its wipe has to come before the router reads the store, or the stored 1 would
  // start play.
  f.extra = [](Scene& s) { s.createObject("Wipe")->add<PrefsDeleter>(); };
  f.store.setInt("Scene", 1);
  f.store.setInt("Money", 300);
  f.store.setInt("MaxLevel", 5);
  f.store.setText("pictureCode0", "x");
  f.start();
  expectShows(f, Shows::Menu);
  // The one key left is the "Scene" 0 that routing writes after the wipe.
  EXPECT_EQ(f.store.values().size(), 1u);
  EXPECT_EQ(f.store.getInt("Scene", -1), 0);
}

TEST(ScenePreload, HoldsAtExactlyNineTenthsUntilAButtonReleasesIt) {
  FlowScene f;
  f.start();
  f.untilHeld();
  // Many more frames than loading takes show that the load is held and not just slow.
  f.frames(100);
  EXPECT_EQ(f.loader().pendingLoad()->progress(), 0.9f);
  // The first load is not counted here, only reloads are.
  EXPECT_EQ(f.scene->loadsCompleted(), 0);

  f.at("EndScreen")->get<ButtonInMenu>()->OnActivateButton();
  f.frames(1);
  EXPECT_EQ(f.scene->loadsCompleted(), 1);
  expectShows(f, Shows::Chooser);
  EXPECT_EQ(f.store.getInt("Scene", -1), 0);
  // The new copy preloads its own successor.
  f.untilHeld();
  EXPECT_EQ(f.scene->loadsCompleted(), 1);
}

TEST(ScenePreload, ASwitchBeforeThePreloadStartedDoesNothing) {
  FlowScene f;
  // No frame has run yet, so there is no preload to release. The early call is dropped, not
  // remembered: 30 frames later there is still no reload.
  ASSERT_TRUE(f.scene->loadInitial());
  f.loader().OpenScene();
  f.frames(30);
  EXPECT_EQ(f.scene->loadsCompleted(), 0);
}

TEST(ScenePreload, ASwitchWhileStillLoadingTakesEffectOnceReady) {
  FlowScene f;
  f.start();
  // One frame in, the preload has only begun. The request to switch is kept and carried out once
  // loading is done, so no second call is needed.
  ASSERT_NE(f.loader().pendingLoad(), nullptr);
  f.store.setInt("Scene", 2);
  f.loader().OpenScene();
  f.frames(3);
  EXPECT_EQ(f.scene->loadsCompleted(), 1);
  expectShows(f, Shows::Chooser);
}

TEST(SceneButtons, NextLevelStartsTheFollowingLevelOrOpensTheChooserAfterTheLast) {
  // With ten levels, 0 leads to 1 and 8 to 9. Level 9 is the last, so it stays stored and the
  // chooser opens; 12 counts as 0 and leads to 1.
  struct Case {
    int actualLevel;
    int expectedLevel;
    Shows shows;
  };
  // A stored level past the last one reads as the first, which is the one
  // shown, so the button goes on to the second.
  const std::vector<Case> cases = {
      {0, 1, Shows::Play}, {8, 9, Shows::Play}, {9, 9, Shows::Chooser}, {12, 1, Shows::Play}};
  for (const Case& c : cases) {
    SCOPED_TRACE("actualLevel " + std::to_string(c.actualLevel));
    FlowScene f;
    f.store.setInt("actualLevel", c.actualLevel);
    f.start();
    f.untilHeld();
    f.at("EndScreen")->get<NextLevelButton>()->OnButton();
    f.frames(1);
    ASSERT_EQ(f.scene->loadsCompleted(), 1);
    EXPECT_EQ(f.store.getInt("actualLevel"), c.expectedLevel);
    expectShows(f, c.shows);
    if (c.shows == Shows::Play) {
      EXPECT_TRUE(f.level(c.expectedLevel)->activeSelf());
    }
  }
}

TEST(SceneButtons, RetryRestartsTheSameLevel) {
  FlowScene f;
  f.store.setInt("actualLevel", 6);
  // Start uses this up and resets it to 0, so the retry has to store the play state again for the
  // reload to show play.
  f.store.setInt("Scene", 1);
  f.start();
  f.untilHeld();
  f.at("EndScreen")->get<RetryButton>()->OnButton();
  f.frames(1);
  ASSERT_EQ(f.scene->loadsCompleted(), 1);
  expectShows(f, Shows::Play);
  EXPECT_EQ(f.store.getInt("actualLevel"), 6);
  for (int i = 0; i < FlowScene::kLevels; ++i) EXPECT_EQ(f.level(i)->activeSelf(), i == 6) << i;
}

TEST(SceneButtons, AButtonBoundInTheSceneSwitchesOnClick) {
  FlowScene f;
  // Runs on each build, so the reloaded scene has the button as well; the end screen already
  // exists by then and can be found.
  f.extra = [](Scene& s) {
    Object* canvas = s.createObject("Canvas");
    canvas->add<UiCanvas>();
    auto* button = s.createObject("ToChooser", canvas)->add<UiButton>();
    button->raycastTarget = true;
    button->size = {100, 100};
    // Component and method are given as text, so renaming either breaks the binding without a
    // compile error.
    button->onClick.push_back({s.find("EndScreen"), "ButtonInMenu", "OnActivateButton"});
  };
  f.start();
  f.untilHeld();
  // A click is a frame with the pointer down and one with it up, both at a point on the 100 x 100
  // button.
  f.scene->setPointer({640, 360}, true);
  f.frames(1);
  f.scene->setPointer({640, 360}, false);
  f.frames(1);
  EXPECT_EQ(f.scene->loadsCompleted(), 1);
  expectShows(f, Shows::Chooser);
}

TEST(ChangeWindows, SwapsThePanelsAndBlocksClicksOnlyWhenAsked) {
  for (int block : {0, 1}) {
    SCOPED_TRACE(block);
    test::SceneFixture f;
    Object* w0 = f.scene->createObject("Window0");
    Object* w1 = f.scene->createObject("Window1");
    Object* blocker = f.scene->createObject("Block");
    w1->setActive(false);
    // Starts opposite to the state expected at the end, so a change that leaves the blocker alone
    // fails in both rounds.
    blocker->setActive(block == 0);
    auto* change = f.scene->createObject("Swap")->add<ChangeWindows>();
    change->Window0 = w0;
    change->Window1 = w1;
    change->ClickBlock = blocker;
    // Called by name, the way a button's binding is; the number decides whether the blocker ends
    // up on (1) or off (0).
    ASSERT_TRUE(callBinding(change->object(), "ChangeWindows", "Change", &block, nullptr));
    EXPECT_FALSE(w0->activeSelf());
    EXPECT_TRUE(w1->activeSelf());
    EXPECT_EQ(blocker->activeSelf(), block == 1);
  }
}

}  // namespace
}  // namespace pindora
