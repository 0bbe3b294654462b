/*
 * Checks the level chooser and the parts around it: the card row, opening a level, locked looks,
 * whitening of pictures, the fading shade and the camera pull. The row and card-opening tests run
 * on the full flow scene with the stored state that puts the chooser up; the others build a few
 * objects in a bare fixture. They act through public calls or taps, run frames so that glides and
 * fades can finish, and then read positions, active flags, pixels and the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowScene.h"
#include "flow/AvaliableLevel.h"
#include "flow/Bleach.h"
#include "flow/ComeToMe.h"
#include "flow/LevelManager.h"
#include "flow/NewWhiteSheet.h"
#include "flow/WhatToDoWithMaterial.h"

namespace pindora {
namespace {

using test::FlowScene;

constexpr Vec3 kStart = FlowScene::kCardStart;
// The start mirrored in x, here {-4, 0, 0}, where cards already passed come to rest.
constexpr Vec3 kEnd{-kStart.x, kStart.y, kStart.z};
constexpr Vec3 kMiddle{0, 0, 0};

// The chooser up with "MaxLevel" set, row built, no card moved yet.
struct Chooser : FlowScene {
  // The settings must be in place before start, because the scene is built and routed inside it.
  // State 2 is the one that opens the chooser.
  explicit Chooser(int maxLevel, int levels = kLevels, std::function<void(Scene&)> more = {}) {
    levelCount = levels;
    extra = std::move(more);
    store.setInt("Scene", 2);
    store.setInt("MaxLevel", maxLevel);
    // A frame of zero seconds lets the components start without time moving on, so the first
    // layout can be read before any glide.
    start(0.0f);
  }
  Vec3 card(int i) { return row().Levels[i]->position(); }
  int cards() { return static_cast<int>(row().Levels.size()); }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(LevelRow, HoldsOneCardPerLevelInLevelOrderShowingThatLevelsPicture) {
  // MaxLevel is 3, yet ten cards are expected: the row's length follows the number of levels, not
  // the progress.
  Chooser f(3);
  ASSERT_EQ(f.cards(), FlowScene::kLevels);
  // The template is card 0; each card is named after its level, so that
  // AvaliableLevel on it gives the levels not yet opened their locked look.
  EXPECT_EQ(f.row().Levels[0].get(), f.at("ChooseLevel/Уровень 0"));
  // Card 0 is the builder's own object, renamed from "Card"; the loop checks the ones the row
  // added.
  for (int i = 1; i < FlowScene::kLevels; ++i) {
    SCOPED_TRACE(i);
    Object* card = f.row().Levels[i].get();
    EXPECT_EQ(card->name(), "Уровень " + std::to_string(i));
    EXPECT_EQ(card->get<OpenLevel>()->actualLevel, i);
    EXPECT_EQ(card->parent(), f.at("ChooseLevel"));
    // Compared by pointer: the card must use the level's own material, not an equal copy.
    EXPECT_EQ(card->child("Cube.001")->get<MeshRenderer>()->material,
              f.level(i)->child("холст/Cube.001")->get<MeshRenderer>()->material);
  }
  // The cards' own starts show the gradient strip.
  f.frames(1);
  EXPECT_TRUE(f.shown("GamePlay/AddColor"));
}

TEST(LevelRow, NeverHoldsMoreCardsThanLevels) {
  // 20 lies beyond the last index, so the middle is held at 9.
  Chooser f(20);
  EXPECT_EQ(f.cards(), FlowScene::kLevels);
  EXPECT_EQ(f.row().actSl, FlowScene::kLevels - 1);
}

TEST(LevelRow, ALoneCardComesToTheMiddleAndTheButtonsChangeNothing) {
  // Also with a "MaxLevel" beyond a one-level game.
  for (int maxLevel : {0, 5}) {
    SCOPED_TRACE("MaxLevel " + std::to_string(maxLevel));
    Chooser f(maxLevel, 1);
    ASSERT_EQ(f.cards(), 1);
    // One press forward and two back would leave index 0 if the row did not stop at its ends.
    f.row().NextLevel();
    f.row().PreviousLevel();
    f.row().PreviousLevel();
    EXPECT_EQ(f.row().actSl, 0);
    f.frames(600);
    expectNear(f.card(0), kMiddle, 1e-3f);
  }
}

TEST(LevelRow, TheNewestOpenLevelStandsInTheMiddleEarlierOnesLeftLaterOnesRight) {
  Chooser f(3);
  EXPECT_EQ(f.row().actSl, 3);
  // 0 checks the layout as first built, 120 that nothing drifts from it afterwards.
  for (int frames : {0, 120}) {
    SCOPED_TRACE(frames);
    f.frames(frames);
    expectNear(f.card(3), kMiddle);
    // Cards 0 to 2 share the left spot and 4 to 9 the right one, so only the nearest of each pile,
    // 2 and 4, may show beside card 3.
    for (int i : {0, 1, 2}) expectNear(f.card(i), kEnd);
    for (int i = 4; i < FlowScene::kLevels; ++i) expectNear(f.card(i), kStart);
    // Only the middle card and its neighbours show; the rest would pile up
    // on the neighbours' spots.
    for (int i = 0; i < FlowScene::kLevels; ++i) {
      EXPECT_EQ(f.row().Levels[i]->activeSelf(), i >= 2 && i <= 4) << "card " << i;
    }
  }
}

TEST(LevelRow, NextGlidesTheFollowingCardIn) {
  Chooser f(3);
  f.row().NextLevel();
  EXPECT_EQ(f.row().actSl, 4);
  f.frames(1);
  // Card 3 glides off to the left, it does not jump; card 4 comes in.
  EXPECT_LT(f.card(3).x, 0);
  // One frame may cover less than a tenth of the way, so x must lie between 0 and -0.4.
  EXPECT_GT(f.card(3).x, kEnd.x * 0.1f);
  EXPECT_LT(f.card(4).x, kStart.x);
  f.frames(600);
  expectNear(f.card(4), kMiddle, 1e-3f);
  expectNear(f.card(3), kEnd, 1e-3f);
  expectNear(f.card(5), kStart, 1e-3f);
  // The window of active cards moves with the middle, from 2 to 4 before the press to 3 to 5 after
  // it.
  EXPECT_FALSE(f.row().Levels[2]->activeSelf());
  EXPECT_TRUE(f.row().Levels[5]->activeSelf());
}

TEST(LevelRow, SlidingStopsAtEitherEndAndEachButtonShowsOnlyWhenItCanSlide) {
  Object* previous = nullptr;
  Object* next = nullptr;
  // The callback runs inside the constructor, once the row exists and before the first frame, so
  // the row starts with its buttons set. It writes to the two locals by reference; they are
  // declared before the fixture and so outlive it.
  Chooser f(1, 3, [&](Scene& s) {
    previous = s.createObject("Previous");
    next = s.createObject("Next");
    auto* row = s.find("ChooseLevel/Row")->get<LevelSlicing>();
    row->PreviousButton = previous;
    row->NextButton = next;
  });
  struct Step {
    bool next;
    // The index expected after the press. From 1, next gives 2 and a second next stays there;
    // three presses back give 1, 0 and 0; the last next gives 1.
    int middle;
  };
  // From card 1 of three: level order, no wrap at either end.
  const std::vector<Step> steps = {{true, 2},  {true, 2},  {false, 1},
                                   {false, 0}, {false, 0}, {true, 1}};
  EXPECT_TRUE(previous->activeSelf());
  EXPECT_TRUE(next->activeSelf());
  for (const Step& st : steps) {
    st.next ? f.row().NextLevel() : f.row().PreviousLevel();
    f.frames(10);
    SCOPED_TRACE(std::string(st.next ? "next" : "previous") + " to " + std::to_string(st.middle));
    EXPECT_EQ(f.row().actSl, st.middle);
    // With three cards, index 0 shows only the next button, 1 shows both and 2 only the previous
    // one.
    EXPECT_EQ(previous->activeSelf(), st.middle > 0);
    EXPECT_EQ(next->activeSelf(), st.middle < 2);
  }
}

TEST(OpenLevel, OpeningACardSwitchesTheLevelObjectsAndStartsPlay) {
  Chooser f(3);
  f.frames(2);
  // With no level stored, level 0 is up first, so its going away below shows that opening a card
  // switches levels.
  ASSERT_TRUE(f.level(0)->activeSelf());
  f.openCard(3);
  EXPECT_FALSE(f.level(0)->activeSelf());
  EXPECT_TRUE(f.level(3)->activeSelf());
  EXPECT_EQ(f.store.getInt("actualLevel"), 3);
  EXPECT_TRUE(f.shown("GamePlay/GamePlayCanvas"));
  EXPECT_FALSE(f.shown("ChooseLevel"));
  EXPECT_TRUE(f.playing());
  EXPECT_EQ(f.musicPlays(), 1);
  Object* cam = f.at("Camera");
  Object* marker = f.at("StartPosForGame");
  // The marker was built at the default transform, so a match means that opening the card copied
  // the camera's.
  expectNear(marker->position(), cam->position());
  expectNear(marker->eulerAngles(), cam->eulerAngles(), 1e-3f);
  // Opening works on the objects already there, without a reload.
  EXPECT_EQ(f.scene->loadsCompleted(), 0);
}

TEST(OpenLevel, ACardAboveTheOpenLevelsIsIgnored) {
  Chooser f(3);
  f.frames(2);
  // Lowered after the row is laid out, so card 3 still stands in the middle and gets the tap. The
  // refusal therefore has to come from a check made at the click.
  f.store.setInt("MaxLevel", 2);
  f.openCard(3);
  EXPECT_TRUE(f.level(0)->activeSelf());
  EXPECT_FALSE(f.level(3)->activeSelf());
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(f.store.getInt("actualLevel", -1), -1);
  EXPECT_TRUE(f.shown("ChooseLevel"));
  EXPECT_FALSE(f.playing());
}

TEST(AvaliableLevel, ALevelAboveMaxLevelTakesTheLockedLook) {
  struct Case {
    std::string name;
    int maxLevel;
    bool locked;
  };
  // A level is locked when the number in its name is above MaxLevel: 5 at 5 stays open, 5 at 4 is
  // locked. The number is read whole, since 1 or 2 taken from 12 would pass at 4. A name without
  // digits keeps the open look.
  const std::vector<Case> cases = {{"Уровень 5", 5, false},
                                   {"Уровень 5", 4, true},
                                   {"Уровень 12", 4, true},
                                   {"Уровень 0", 0, false},
                                   {"Уровень five", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " at MaxLevel " + std::to_string(c.maxLevel));
    test::SceneFixture f;
    f.store.setInt("MaxLevel", c.maxLevel);
    auto open = std::make_shared<Material>();
    auto locked = std::make_shared<Material>();
    Object* level = f.scene->createObject(c.name);
    auto* pic = f.scene->createObject("Pic", level)->add<MeshRenderer>();
    pic->material = open;
    auto* mark = level->add<AvaliableLevel>();
    mark->NotAvaliable = locked;
    mark->Pic = &pic->object();
    f.frames(1);
    EXPECT_EQ(pic->material, c.locked ? locked : open);
  }
}

TEST(LevelManager, ShowsOnlyTheLevelAfterTheStoredOlderKey) {
  for (int stored : {0, 2}) {
    SCOPED_TRACE(stored);
    test::SceneFixture f;
    // Case 0 stands for a missing key. "ActualLevel" differs from the "actualLevel" of the other
    // tests in its first letter and is a separate entry.
    if (stored) f.store.setInt("ActualLevel", stored);
    std::vector<Object*> levels;
    f.scene->beginBuild();
    auto* manager = f.scene->createObject("Manager")->add<LevelManager>();
    for (int i = 0; i < 3; ++i) {
      levels.push_back(f.scene->createObject("Level " + std::to_string(i)));
      manager->Levels.push_back(levels.back());
    }
    // No frame follows before the checks, so the manager has to do its work in here, with its list
    // already filled.
    f.scene->finishBuild();
    // The stored number counts from one: 2 leaves levels[1] active, and without the key none is.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(levels[i]->activeSelf(), i + 1 == stored) << i;
  }
}

TEST(Whitening, PixelsMoreOpaqueThanHalfTurnOpaqueWhiteTheRestKeepTheirColour) {
  struct Case {
    Colour in;
    Colour out;
  };
  const Colour red{1, 0, 0, 1};
  const std::vector<Case> cases = {
      {{0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.5f}},
      {{0.2f, 0.4f, 0.6f, 0.51f}, Colour::white()},
      {{0.3f, 0.3f, 0.3f, 0}, {0.3f, 0.3f, 0.3f, 0}},
      {red, Colour::white()},
  };
  // Bleach works on its own sprite's sheet, NewWhiteSheet on one set in the scene.
  for (bool ownSprite : {true, false}) {
    SCOPED_TRACE(ownSprite ? "Bleach" : "NewWhiteSheet");
    test::SceneFixture f;
    // One pixel per case in a single row, so pixel i belongs to cases[i].
    auto sheet = std::make_shared<Texture>(static_cast<int>(cases.size()), 1);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) sheet->setPixel(i, 0, cases[i].in);
    // Taken after the pixels are set up, so a later rise comes from the whitening and not from the
    // setup.
    const uint64_t version = sheet->uploadVersion();
    f.scene->beginBuild();
    Object* o = f.scene->createObject("Sheet");
    if (ownSprite) {
      o->add<SpriteRenderer>()->sprite = makeSprite(sheet);
      o->add<Bleach>();
    } else {
      o->add<NewWhiteSheet>()->tex = sheet;
    }
    f.scene->finishBuild();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
      const Colour got = sheet->getPixel(i, 0);
      const Colour want = cases[i].out;
      // A channel rounded to one of 255 steps is off by at most about 0.002, which this tolerance
      // takes in.
      EXPECT_NEAR(got.r, want.r, 0.003f) << i;
      EXPECT_NEAR(got.g, want.g, 0.003f) << i;
      EXPECT_NEAR(got.b, want.b, 0.003f) << i;
      EXPECT_NEAR(got.a, want.a, 0.003f) << i;
    }
    EXPECT_GT(sheet->uploadVersion(), version);
  }
}

TEST(Whitening, AnOpaqueFormatSheetTurnsAllWhite) {
  test::SceneFixture f;
  // RGB8 stores no alpha, so each pixel counts as fully opaque and passes the half limit,
  // including the three never set here.
  auto sheet = std::make_shared<Texture>(2, 2, TextureFormat::RGB8);
  sheet->setPixel(1, 1, {0.1f, 0.2f, 0.3f, 1});
  f.scene->beginBuild();
  f.scene->createObject("Sheet")->add<NewWhiteSheet>()->tex = sheet;
  f.scene->finishBuild();
  for (const Colour& c : sheet->getPixels()) EXPECT_EQ(c, Colour::white());
}

TEST(DisDark, FadesOutWithinHalfASecondAndLetsClicksThrough) {
  test::SceneFixture f;
  Object* o = f.scene->createObject("Dark");
  auto* image = o->add<UiImage>();
  image->colour = {0.1f, 0.1f, 0.1f, 0.3f};
  image->raycastTarget = true;
  o->add<DisDark>();
  // The starting alpha of 0.3 plays no part: the fade counts down from 1 and loses 0.25 per 0.1 s,
  // giving 0.75, then 0.5, and zero after four frames. The five frames run in all cover that.
  f.frames(1, 0.1f);
  EXPECT_NEAR(image->colour.a, 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(image->colour.r, 0.1f);
  EXPECT_FALSE(image->raycastTarget);
  EXPECT_TRUE(o->activeSelf());
  f.frames(1, 0.1f);
  EXPECT_NEAR(image->colour.a, 0.5f, 1e-4f);
  f.frames(3, 0.1f);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FLOAT_EQ(image->colour.a, 0.0f);
}

TEST(ComeToMe, PullsTheCameraToTheMarkerThenRemovesTheMarker) {
  test::SceneFixture f;
  Object* cam = f.scene->createObject("Camera");
  Object* marker = f.scene->createObject("Marker");
  marker->setPosition({2, 1, 0});
  marker->setEulerAngles({20, 60, 0});
  marker->add<ComeToMe>()->Cam = cam;
  // With dt at 0.1 the share is 0.3: from the origin towards {2, 1, 0} that is {0.6, 0.3, 0}, and
  // the angles {20, 60, 0} give {6, 18, 0}.
  f.frames(1, 0.1f);
  // One step closes 3 x dt of the way.
  expectNear(cam->position(), Vec3(0.6f, 0.3f, 0));
  expectNear(cam->eulerAngles(), Vec3(6, 18, 0), 1e-3f);
  f.frames(200, 0.1f);
  EXPECT_EQ(f.scene->find("Marker"), nullptr);
  // Closing a share of the remaining way never quite arrives, and the pull ends with the marker's
  // removal, so the camera may stop slightly short.
  EXPECT_LT(glm::distance(cam->position(), Vec3(2, 1, 0)), 0.02f);
}

TEST(WhatToDoWithMaterial, GivesTheRendererItsOwnMaterialAndBlankSheet) {
  test::SceneFixture f;
  auto shared = std::make_shared<Material>();
  Object* o = f.scene->createObject("Canvas 7");
  auto* r = o->add<MeshRenderer>();
  r->material = shared;
  o->add<WhatToDoWithMaterial>()->shdr = "Unlit";
  f.frames(1);
  // Another renderer using the shared material must not be touched, so a changed shader on the
  // same material would not do.
  ASSERT_NE(r->material, shared);
  EXPECT_EQ(r->material->shader, "Unlit");
  TexturePtr sheet = r->material->mainTexture();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->width(), 512);
  EXPECT_EQ(sheet->height(), 512);
  EXPECT_EQ(sheet->name(), "Canvas 7");
}

}  // namespace
}  // namespace pindora
