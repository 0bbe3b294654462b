/*
 * A test fixture that builds one scene through a builder callback and offers helpers to drive it.
 * Tests fill the store and the public fields first, then call start, which runs the builder and
 * steps one frame. The getters look objects up by path at each call, so they keep working across a
 * reload, while a kept pointer does not. The builder links component fields once both ends exist,
 * which is why the menu buttons and the router get theirs last.
 */
#pragma once
// A small copy of the game's scene for the flow tests: menu, play area with
// ten level objects, level chooser, gallery and end-screen buttons. The
// builder runs again on every reload, so each test sees fresh objects; reach
// them by path after a reload.

#include <functional>
#include <memory>
#include <string>

#include "canvas/AutoPaintMe.h"
#include "canvas/AutoPen.h"
#include "flow/ButtonInMenu.h"
#include "flow/DisDark.h"
#include "flow/LevelSlicing.h"
#include "flow/NextLevelButton.h"
#include "flow/OpenLevel.h"
#include "flow/RetryButton.h"
#include "flow/SceneLoader.h"
#include "flow/TapToChoose.h"
#include "flow/TapToStart.h"
#include "flow/UniversalLevel.h"
#include "flow/WhichScene.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "services/Tallo.h"
#include "stencils/GameMusicActivating.h"
#include "stencils/StencilManager.h"
#include "support/TestSupport.h"

namespace pindora::test {

struct FlowScene : SceneFixture {
  static constexpr int kLevels = 10;
  // Right of the middle. The row tests expect cards not yet reached to wait here, and passed ones
  // at the mirrored x = -4.
  static constexpr Vec3 kCardStart{4, 0, 0};
  int levelCount = kLevels;
  // Last level index, handed to NextLevelButton: 9 for ten levels. It does not follow levelCount,
  // so a test that changes the count and uses the end screen has to set both.
  int generalMaxLevel = kLevels - 1;
  // Extra objects a test wants in the scene, added after the rest.
  std::function<void(Scene&)> extra;

  FlowScene() {
    // The callback holds this, so the fixture must stay at one address. It reads the fields when
    // the scene is built, so values set after the constructor but before start still count.
    scene->setBuilder([this](Scene& s) {
      build(s);
      return true;
    });
  }

  // Builds the scene for the first time and runs a frame of dt seconds.
  void start(float dt = 1.0f / 60.0f) {
    // A failed assertion returns from start alone: the frame is skipped, but the calling test goes
    // on.
    ASSERT_TRUE(scene->loadInitial());
    frames(1, dt);
  }

  Object* at(const std::string& path) const {
    // Callers such as shown use the result without a check, so the path must exist; the
    // expectation prints a wrong one first.
    Object* o = scene->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(const std::string& path) const { return at(path)->activeInHierarchy(); }
  Object* level(int i) const { return at("GamePlay/Levels/Level " + std::to_string(i)); }
  SceneLoader& loader() const { return *at("System")->get<SceneLoader>(); }
  LevelSlicing& row() const { return *at("ChooseLevel/Row")->get<LevelSlicing>(); }
  // Slides the row until card i stands in the middle, then clicks it, as a
  // player opens a level.
  void openCard(int i) {
    // Slides only towards higher cards, so i must not lie left of the card now in the middle.
    // Since actSl starts at 0 or above, i steps are enough, and the bound ends the loop when the
    // row stops at its last card.
    for (int step = 0; step < i && row().actSl < i; ++step) row().NextLevel();
    ASSERT_EQ(row().actSl, i) << "the row does not reach card " << i;
    // Cards glide over several frames, so the tap waits until the card has settled.
    frames(120);
    test::tap(*this, *row().Levels[i]);
  }
  bool playing() const {
    // All three components must be on. A false result therefore does not prove that all three are
    // off.
    Object* d = at("GamePlay/Drawing");
    return d->get<AutoPaintMe>()->enabled() && d->get<AutoPen>()->enabled() &&
           d->get<StencilManager>()->enabled();
  }
  int musicPlays() const { return static_cast<int>(at("Music")->get<AudioSource>()->playCount()); }

  // Runs frames until the preload is held.
  void untilHeld() {
    for (int i = 0; i < 10; ++i) frames(1);
    ASSERT_NE(loader().pendingLoad(), nullptr);
    // An exact float comparison: a load still under way or already finished fails here.
    ASSERT_EQ(loader().pendingLoad()->progress(), 0.9f);
  }

 private:
  void build(Scene& s) {
    Object* system = s.createObject("System");
    system->setTag("WhichScene");
    auto* which = system->add<WhichScene>();
    system->add<SceneLoader>();

    Object* talloObject = s.createObject("Tallo");
    talloObject->setTag("Tallo");
    auto* tallo = talloObject->add<Tallo>();

    Object* camBlock = s.createObject("CamBlock");
    camBlock->setActive(false);
    Object* music = s.createObject("Music");
    auto* source = music->add<AudioSource>();
    auto* gma = music->add<GameMusicActivating>();
    gma->AS = source;
    for (int i = 0; i < 2; ++i) {
      auto clip = std::make_shared<AudioClip>();
      clip->name = "tune" + std::to_string(i);
      // Far longer than the tests run, so no tune ends while musicPlays is being counted.
      clip->length = 60;
      gma->clip.push_back(clip);
    }
    gma->CamBlock = camBlock;

    Object* mainMenu = s.createObject("MainMenu");
    Object* menuCanvas = s.createObject("MainMenuCanvas", mainMenu);
    Object* menuButtons = s.createObject("Buttons", menuCanvas);
    auto* tapToStart = menuButtons->add<TapToStart>();
    auto* tapToChoose = menuButtons->add<TapToChoose>();
    // What the pointer sees the chooser's cards through.
    test::addMainCamera(s);
    Object* firstCam = s.createObject("FirstCam");
    Object* camera = s.createObject("Camera");
    // Away from the default transform, so a test can tell that the marker really took over the
    // camera's place and angles.
    camera->setPosition({1, 2, 3});
    camera->setEulerAngles({30, 40, 0});
    Object* startPosForGame = s.createObject("StartPosForGame");

    Object* gamePlay = s.createObject("GamePlay");
    Object* gamePlayCanvas = s.createObject("GamePlayCanvas", gamePlay);
    Object* addColor = s.createObject("AddColor", gamePlay);
    addColor->setTag("AddColor");
    Object* drawing = s.createObject("Drawing", gamePlay);
    drawing->setTag("Drawing");
    // Off from the start, so playing turns true only when the flow code switches all three on.
    drawing->add<AutoPaintMe>()->setEnabled(false);
    drawing->add<AutoPen>()->setEnabled(false);
    drawing->add<StencilManager>()->setEnabled(false);
    Object* levels = s.createObject("Levels", gamePlay);
    auto* ul = levels->add<UniversalLevel>();
    for (int i = 0; i < levelCount; ++i) {
      Object* lvl = s.createObject("Level " + std::to_string(i), levels);
      Object* sheet = s.createObject("холст", lvl);
      // The row test finds each picture by this child path, and the separate material per level
      // lets it tell by pointer which level a card shows.
      auto* r = s.createObject("Cube.001", sheet)->add<MeshRenderer>();
      r->material = std::make_shared<Material>();
      r->material->name = "picture " + std::to_string(i);
      // Each level starts inactive, so an active one was switched on by the flow code.
      lvl->setActive(false);
      ul->Levels.push_back(lvl);
    }

    Object* gallery = s.createObject("Gallery");
    gallery->setActive(false);
    Object* levelPackage = s.createObject("LevelPackage");

    Object* choose = s.createObject("ChooseLevel");
    Object* dark = s.createObject("Dark", choose);
    dark->add<UiImage>()->colour = {0, 0, 0, 0.5f};
    dark->add<DisDark>();
    // The only card the builder makes: level 0, and the template for the cards the row adds.
    Object* card = s.createObject("Card", choose);
    card->setPosition(kCardStart);
    card->add<BoxCollider>();
    auto* open = card->add<OpenLevel>();
    open->UL = ul;
    open->actualLevel = 0;
    open->ChooseLevel = choose;
    open->GamePlayCanvas = gamePlayCanvas;
    open->ColorAdder = addColor;
    open->StartPosForGame = startPosForGame;
    open->Cam = camera;
    open->GMA = gma;
    open->tallo = tallo;
    s.createObject("Cube.001", card)->add<MeshRenderer>();
    Object* rowObject = s.createObject("Row", choose);
    auto* row = rowObject->add<LevelSlicing>();
    row->Levels.push_back(card);
    row->UL = ul;
    choose->setActive(false);

    Object* end = s.createObject("EndScreen");
    end->add<NextLevelButton>()->GeneralMaxLevel = generalMaxLevel;
    end->add<RetryButton>();
    end->add<ButtonInMenu>();

    tapToStart->MainMenuCanvas = menuCanvas;
    tapToStart->GamePlayCanvas = gamePlayCanvas;
    tapToChoose->MainMenuCanvas = menuCanvas;
    tapToChoose->ChooseLevelPackage = choose;
    tapToChoose->LevelPackage = levelPackage;
    tapToChoose->DisDark = dark;

    which->SimpleWay = tapToStart;
    which->SimpleChoose = tapToChoose;
    which->GMA = gma;
    which->tallo = tallo;
    which->MainMenu = mainMenu;
    which->FirstCam = firstCam;
    which->GamePlay = gamePlay;
    which->Gallery = gallery;
    which->ChooseLevel = choose;

    // Runs last, so the callback can find the objects built above and change their fields.
    if (extra) extra(s);
  }
};

}  // namespace pindora::test
