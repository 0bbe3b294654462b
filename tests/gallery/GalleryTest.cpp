/*
 * Checks the gallery on a built scene: what hangs at which station, how stepping, changing and
 * removing reach the store and the shared list, and how arrows, remove button, interface pause and
 * dragging work with it. A test fills the store, adds unusual codes, calls start() and then moves
 * time on with frames(), since gliding, pauses and input advance per frame. Pictures are told
 * apart by colour: slotShownAt turns the red of a painted texture back into its slot number. The
 * composition in view and the station in view are separate counters, so the tests check both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GalleryScene.h"
#include "gallery/Remover.h"

namespace pindora {
namespace {

using test::GalleryScene;
using test::LogCapture;
using test::storeComposition;

// Stores slots 0 to n - 1 without a gap, with levels running 0, 1, 2, 0 and so on. Canvas, frame
// and decoration keys stay unset and show as entry 0, so a test that needs another code sets it
// after this call and before start().
void fill(GalleryScene& f, int n) {
  for (int i = 0; i < n; ++i) storeComposition(f.store, i, i % GalleryScene::kLevels);
}

TEST(Gallery, HangsTheFirstFiveCompositionsAtTheFiveStations) {
  GalleryScene f;
  // Two more compositions than stations: 5 and 6 are loaded but have no place on the wall yet.
  fill(f, 7);
  // Each code goes to a different slot, so a code applied to the wrong station would show.
  f.store.setInt("canvasCode1", 3);
  f.store.setInt("frameCode2", 5);
  f.store.setInt("decorCode3", 4);
  f.start();
  Gallery& g = f.gallery();
  for (int p = 0; p < Gallery::kStations; ++p) EXPECT_EQ(f.slotShownAt(p), p);
  EXPECT_EQ(g.actualComposition(), 0);
  EXPECT_EQ(g.actualPoint(), 0);
  EXPECT_EQ(f.pictureMaterial(1).texture("_SecondTex"), f.canvas(3));
  EXPECT_EQ(f.pictureMaterial(1).texture("_LineTex"), f.lines(1));
  EXPECT_EQ(f.pictureMaterial(0).texture("_SecondTex"), f.canvas(0));
  EXPECT_EQ(g.frameAt(2)->name(), "Frame 5");
  EXPECT_EQ(g.decorAt(3)->name(), "Decor 4");
  EXPECT_EQ(g.pictureAt(4)->position(), g.PicturePoint[4]->position());
  // Each picture has a material of its own.
  EXPECT_NE(&f.pictureMaterial(0), &f.pictureMaterial(1));
}

TEST(Gallery, StepsThroughTheStationsAndWraps) {
  struct Case {
    int compositions;
    bool forward;
    // (composition, station) after each step.
    std::vector<std::pair<int, int>> views;
  };
  // The composition wraps at the number of compositions, the station at that number or five,
  // whichever is smaller. With seven, composition 6 hangs at station 1 and the next step gives
  // composition 0 at station 2, so the two numbers drift apart. With three, both wrap together.
  const std::vector<Case> cases = {
      {3, true, {{1, 1}, {2, 2}, {0, 0}, {1, 1}}},
      {3, false, {{2, 2}, {1, 1}, {0, 0}}},
      {7, true, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 1}, {0, 2}, {1, 3}}},
      {7, false, {{6, 4}, {5, 3}, {4, 2}}},
      {5, true, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}}},
      {1, true, {{0, 0}, {0, 0}}},
      {1, false, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.compositions) + (c.forward ? " forward" : " back"));
    GalleryScene f;
    fill(f, c.compositions);
    f.start();
    Gallery& g = f.gallery();
    for (auto [composition, station] : c.views) {
      c.forward ? g.NextPicture() : g.PreviousPicture();
      EXPECT_EQ(g.actualComposition(), composition);
      EXPECT_EQ(g.actualPoint(), station);
      // Past the fifth composition the station held another picture before, so this shows that the
      // step rehung it.
      EXPECT_EQ(f.slotShownAt(station), composition);
      f.frames(1);
    }
  }
}

TEST(Gallery, TheCameraGlidesToTheStationInView) {
  GalleryScene f;
  fill(f, 3);
  f.start();
  Gallery& g = f.gallery();
  g.NextPicture();
  f.frames(1, 0.1f);
  // Three times the gap a second: 0.3 of it in a tenth of a second.
  EXPECT_NEAR(f.at("Gallery/Camera")->position().x, -0.3f * GalleryScene::kSpacing, 1e-4f);
  // Each frame of 0.05 seconds closes 0.15 of the remaining gap, so after 120 of them the camera
  // is at the station within the tolerance.
  f.frames(120, 0.05f);
  EXPECT_NEAR(f.at("Gallery/Camera")->position().x, -GalleryScene::kSpacing, 1e-3f);
}

TEST(Gallery, ChangeCanvasTakesTheNextCanvasAndWraps) {
  GalleryScene f;
  fill(f, 2);
  // Starts at canvas 2 of 0 to 3, so the three presses give 3, then 0 by wrapping, then 1.
  f.store.setInt("canvasCode0", GalleryScene::kCanvases - 2);
  f.start();
  Gallery& g = f.gallery();
  for (int want : {GalleryScene::kCanvases - 1, 0, 1}) {
    g.ChangeCanvas();
    EXPECT_EQ(f.store.getInt("canvasCode0", -1), want);
    EXPECT_EQ((*g.allCompositions)[0].Canvas, want);
    EXPECT_EQ(f.pictureMaterial(0).texture("_SecondTex"), f.canvas(want));
  }
  // With an argument the call takes that canvas itself instead of the next one.
  g.ChangeCanvas(2);
  EXPECT_EQ(f.store.getInt("canvasCode0"), 2);
  EXPECT_EQ(f.pictureMaterial(0).texture("_SecondTex"), f.canvas(2));
  // The changes were written for the composition in view only; slot 1 never had a canvas key and
  // must not gain one.
  EXPECT_FALSE(f.store.has("canvasCode1"));
}

TEST(Gallery, ChangingTheFrameOrDecorationRebuildsItAtTheStationInView) {
  GalleryScene f;
  fill(f, 2);
  f.start();
  Gallery& g = f.gallery();
  g.NextPicture();
  Object* oldFrame = g.frameAt(1);
  g.ChangeFrame(3);
  g.ChangeDecor(2);
  // Asked before another frame runs, because the old pointer must not be followed once the object
  // has been cleared away.
  EXPECT_TRUE(oldFrame->destroyed());
  EXPECT_EQ(g.frameAt(1)->name(), "Frame 3");
  EXPECT_EQ(g.decorAt(1)->name(), "Decor 2");
  EXPECT_EQ(g.frameAt(1)->position(), g.FramePoint[1]->position());
  EXPECT_EQ(f.store.getInt("frameCode1"), 3);
  EXPECT_EQ(f.store.getInt("decorCode1"), 2);
  EXPECT_EQ((*g.allCompositions)[1].Frame, 3);
  EXPECT_EQ((*g.allCompositions)[1].Decor, 2);
  // The neighbouring station keeps its own frame.
  EXPECT_EQ(g.frameAt(0)->name(), "Frame 0");
}

TEST(Gallery, RemovingTheMiddleOfThreeClosesTheGap) {
  GalleryScene f;
  fill(f, 3);
  // Composition 2 gets a frame and a canvas that differ from the default 0, so the checks below
  // can see these codes move down with the picture.
  f.store.setInt("frameCode2", 4);
  f.store.setInt("canvasCode2", 1);
  // Keeps a copy of the text, since the removal rewrites slot 1 and erases slot 2.
  const std::string third = f.store.getText("pictureCode2");
  f.start();
  Gallery& g = f.gallery();
  g.NextPicture();
  ASSERT_EQ(g.actualComposition(), 1);
  g.RemoveComposition();

  // Slot 1 took the old composition 2, slot 2 is gone.
  EXPECT_EQ(f.store.getText("pictureCode1"), third);
  EXPECT_EQ(f.store.getInt("levelCode1"), 2);
  EXPECT_EQ(f.store.getInt("frameCode1"), 4);
  EXPECT_EQ(f.store.getInt("canvasCode1"), 1);
  // All five kinds of key must go: a leftover picture text in slot 2 would be read as a third
  // composition at the next load.
  for (const char* kind : {"pictureCode", "levelCode", "canvasCode", "frameCode", "decorCode"}) {
    EXPECT_FALSE(f.store.has(std::string(kind) + "2")) << kind;
  }
  ASSERT_EQ(g.compositionCount(), 2);
  EXPECT_EQ(f.loader().allCompositions, g.allCompositions);
  // The moved entry must also take the key of its new slot, or it would go on naming the erased
  // slot 2.
  EXPECT_EQ((*g.allCompositions)[1].PictureCode.key(), "pictureCode1");
  EXPECT_EQ((*g.allCompositions)[1].PictureCode.view(), third);
  // The view shows it rebuilt at station 0; its old copy still hangs at 2.
  EXPECT_EQ(g.actualComposition(), 1);
  EXPECT_EQ(g.actualPoint(), 0);
  EXPECT_EQ(f.slotShownAt(0), 2);
  EXPECT_EQ(g.frameAt(0)->name(), "Frame 4");
  // The removed picture's own station is left empty.
  EXPECT_EQ(g.pictureAt(1), nullptr);
  EXPECT_EQ(f.slotShownAt(2), 2);
  EXPECT_FALSE(f.at("Gallery/Removing")->activeSelf());
}

TEST(Gallery, RemovingTheOnlyCompositionReloadsIntoTheMenu) {
  GalleryScene f;
  fill(f, 1);
  f.start();
  const int loads = f.scene->loadsCompleted();
  // The gallery is not kept in a variable here, because the reload in the next frame rebuilds it
  // and would leave the reference dangling.
  f.gallery().RemoveComposition();
  f.frames(1);
  EXPECT_EQ(f.scene->loadsCompleted(), loads + 1);
  // Goes through the whole store instead of asking for slot 0, so a code key left in any slot is
  // found.
  for (auto& [key, value] : f.store.values()) EXPECT_EQ(key.find("Code"), std::string::npos) << key;
  EXPECT_EQ(f.loader().compositionCount(), 0);
}

TEST(Gallery, RemovingTheLastOfTwoShowsCompositionZero) {
  GalleryScene f;
  fill(f, 2);
  f.start();
  Gallery& g = f.gallery();
  g.NextPicture();
  g.RemoveComposition();
  // Composition 1 was in view and was the last, so with one left the view wraps to 0.
  EXPECT_EQ(g.compositionCount(), 1);
  EXPECT_EQ(g.actualComposition(), 0);
  EXPECT_EQ(f.slotShownAt(g.actualPoint()), 0);
  EXPECT_FALSE(f.store.has("pictureCode1"));
  EXPECT_TRUE(f.store.has("pictureCode0"));
}

// The step arrows do nothing with one picture on the wall, so they show
// only while there are two or more.
TEST(GalleryArrows, ShowOnlyWhileThereIsAnotherPictureToStepTo) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    GalleryScene f;
    fill(f, n);
    f.start();
    f.frames(1);
    EXPECT_EQ(f.at("Gallery/Interface/Previous")->activeSelf(), n > 1);
    EXPECT_EQ(f.at("Gallery/Interface/Next")->activeSelf(), n > 1);
    // With a single picture the arrows are already hidden; only the case of two goes on to remove
    // one and see them vanish.
    if (n == 1) continue;
    f.gallery().RemoveComposition();
    f.frames(1);
    EXPECT_FALSE(f.at("Gallery/Interface/Previous")->activeSelf());
    EXPECT_FALSE(f.at("Gallery/Interface/Next")->activeSelf());
  }
}

TEST(Gallery, TheRemoveButtonAsksFirst) {
  GalleryScene f;
  fill(f, 3);
  // The hook runs after the rest of the scene is built, so the button can find the interface and
  // the gallery by path.
  f.extra = [](Scene& s) {
    Object* button = s.createObject("Remove", s.find("Gallery/Interface/Buttons"));
    auto* r = button->add<Remover>();
    r->Pic0 = s.createObject("Bin", button);
    r->Pic1 = s.createObject("Sure", button);
    r->Gllry = s.find("Gallery")->get<Gallery>();
  };
  f.start();
  auto* remover = f.at("Gallery/Interface/Buttons/Remove")->get<Remover>();
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons/Remove/Bin")->activeSelf());
  EXPECT_FALSE(f.at("Gallery/Interface/Buttons/Remove/Sure")->activeSelf());
  // The first press only swaps the bin for the question, so the count is still 3; the second press
  // removes.
  remover->Pressed();
  EXPECT_EQ(f.gallery().compositionCount(), 3);
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons/Remove/Sure")->activeSelf());
  remover->Pressed();
  EXPECT_EQ(f.gallery().compositionCount(), 2);
  // The step hides the interface; when it comes back the button asks again.
  f.frames(70);
  // The 70 frames outlast the pause, which ends between frames 60 and 62. The question has been
  // dropped, so the press below asks again and the count stays 2.
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons/Remove/Bin")->activeSelf());
  remover->Pressed();
  EXPECT_EQ(f.gallery().compositionCount(), 2);
}

TEST(TempDissapear, HidesTheInterfaceForASecondAfterEachStep) {
  GalleryScene f;
  fill(f, 3);
  f.start();
  Object* ui = f.at("Gallery/Interface");
  // Puts the panels in the opposite of their resting state, so the checks at the end can see the
  // pause reset them: buttons shown, frames hidden.
  f.at("Gallery/Interface/Frames")->setActive(true);
  f.at("Gallery/Interface/Buttons")->setActive(false);
  f.gallery().NextPicture();
  EXPECT_FALSE(ui->activeSelf());
  f.frames(30);
  // A second step while it runs does not lengthen the pause.
  f.gallery().NextPicture();
  // This makes 59 frames since the first step and the interface is still hidden; three more bring
  // it back. Had the second step restarted the second, it would have stayed hidden until about
  // frame 90.
  f.frames(29);
  EXPECT_FALSE(ui->activeSelf());
  f.frames(3);
  EXPECT_TRUE(ui->activeSelf());
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons")->activeSelf());
  EXPECT_FALSE(f.at("Gallery/Interface/Frames")->activeSelf());
  // The component switches itself off when the pause is over, back to the state the scene was
  // built in.
  EXPECT_FALSE(f.at("Gallery")->get<TempDissapear>()->enabled());
}

// Drags through the real input path: touch 0 is the pointer.
struct Drag {
  GalleryScene& f;
  // Moves by dx pixels in equal steps, one frame each, and leaves the touch down, so a test can
  // read the camera before release(). For dx 320 the offsets are 80, 160, 240 and 320.
  void by(float dx, int steps = 4) {
    Scene& s = *f.scene;
    Vec2 at(640, 360);
    s.setPointer(at, true);
    // The press gets a frame of its own, so that the drag has a starting point before the pointer
    // moves.
    f.frames(1);
    for (int i = 1; i <= steps; ++i) {
      s.setPointer(at + Vec2(dx * i / steps, 0), true);
      f.frames(1);
    }
  }
  void release() {
    // Lifts the touch where the pointer already is, so the release adds no movement.
    f.scene->setPointer(f.scene->input().pointer, false);
    f.frames(1);
  }
  float yaw() const { return f.at("Gallery/Camera")->eulerAngles().y; }
};

TEST(Slicing, ADragTurnsTheCameraFourDegreesAScreenWidthAndStepsOnRelease) {
  struct Case {
    float dx;  // fraction of the screen width, positive to the right
    float yaw;
    int composition;
  };
  // A step needs more than one degree of turn. Dragging right lowers the yaw from its rest at 180,
  // dragging left raises it.
  const std::vector<Case> cases = {
      {0.25f, 179, 0},   // exactly one degree: nothing
      {-0.25f, 181, 0},  // the same to the left
      {0.5f, 178, 2},    // two degrees to the right: the previous one
      {-0.5f, 182, 1},   // to the left: the next one
      {-1.0f, 184, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("drag by " + std::to_string(c.dx));
    GalleryScene f;
    fill(f, 3);
    f.start();
    Drag d{f};
    // The screen is 1280 pixels wide and a full width is four degrees: 0.25 is 320 pixels or one
    // degree, 0.5 is 640 pixels or two. Going back from composition 0 of three gives 2.
    d.by(c.dx * 1280);
    EXPECT_NEAR(d.yaw(), c.yaw, 1e-3f);
    d.release();
    EXPECT_EQ(f.gallery().actualComposition(), c.composition);
    // The camera springs back to rest once the finger is up.
    f.frames(200);
    EXPECT_NEAR(d.yaw(), 180, 1e-2f);
  }
}

TEST(Slicing, WithOneCompositionADragSpringsBackAndChangesNothing) {
  GalleryScene f;
  fill(f, 1);
  f.start();
  Drag d{f};
  // Two degrees to the left would be enough for a step, but there is no other composition to go
  // to.
  d.by(-640);
  EXPECT_NEAR(d.yaw(), 182, 1e-3f);
  d.release();
  f.frames(200);
  EXPECT_EQ(f.gallery().actualComposition(), 0);
  EXPECT_EQ(f.gallery().actualPoint(), 0);
  EXPECT_NEAR(d.yaw(), 180, 1e-2f);
}

TEST(Slicing, ThePointerWithoutATouchDoesNotTurn) {
  GalleryScene f;
  fill(f, 3);
  f.start();
  // Without emulation the pointer no longer counts as touch 0, so the same drag must neither turn
  // the camera nor step.
  f.scene->input().touchEmulation = false;
  Drag d{f};
  d.by(-640);
  EXPECT_NEAR(d.yaw(), 180, 1e-4f);
  d.release();
  EXPECT_EQ(f.gallery().actualComposition(), 0);
}

TEST(Slicing, TheArrowKeysAndTheWheelStepOneAFrame) {
  GalleryScene f;
  fill(f, 3);
  f.start();
  Input& in = f.scene->input();
  // Three steps arrive in one frame, yet the gallery moves by a single composition.
  in.stepsForward = 3;
  f.frames(1);
  EXPECT_EQ(f.gallery().actualComposition(), 1);
  // Cleared by hand, so that the next frame sees only the step back.
  in.stepsForward = 0;
  in.stepsBack = 1;
  f.frames(1);
  in.stepsBack = 0;
  EXPECT_EQ(f.gallery().actualComposition(), 0);
}

TEST(Gallery, ADamagedPictureShowsItsCanvasAndLogsTheSlotOnce) {
  // Among these are plain words, a text that begins like a real picture but stops after ten
  // numbers, and numbers with two spaces between them.
  const std::vector<std::string> texts = {"hello", "137 80 78 71 13 10 26 10 1 2", "1  2", ""};
  for (const std::string& bad : texts) {
    SCOPED_TRACE("\"" + bad + "\"");
    GalleryScene f;
    fill(f, 3);
    f.store.setText("pictureCode1", bad);
    // Has to exist before start(), since the damage is logged while the pictures are first hung.
    LogCapture log;
    f.start();
    Gallery& g = f.gallery();
    EXPECT_EQ(f.slotShownAt(0), 0);
    // A damaged text still fills its slot: the composition after it hangs as usual, so it is not
    // taken for the gap that ends the list.
    EXPECT_EQ(f.slotShownAt(2), 2);
    Object* damaged = g.pictureAt(1);
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->child("Damaged")->activeSelf());
    EXPECT_FALSE(g.pictureAt(0)->child("Damaged")->activeSelf());
    TexturePtr look = f.pictureMaterial(1).texture("_MainTex");
    ASSERT_TRUE(look);
    EXPECT_EQ(look->name(), "damaged picture");
    EXPECT_EQ(f.pictureMaterial(1).texture("_SecondTex"), f.canvas(0));
    EXPECT_EQ(log.count("\"pictureCode1\") is damaged"), 1);
    // Visiting it again logs nothing new; the stored text is untouched.
    g.NextPicture();
    g.PreviousPicture();
    g.NextPicture();
    EXPECT_EQ(log.count("is damaged"), 1);
    EXPECT_EQ(f.store.getText("pictureCode1"), bad);
    EXPECT_TRUE(f.store.has("pictureCode1"));
  }
}

TEST(Gallery, CodesOutsideTheCataloguesShowEntryZeroAndLeaveTheStore) {
  struct Case {
    const char* key;
    int code;
    const char* logged;
  };
  // Each code lies just or far outside its catalogue: with four canvases the valid codes are 0 to
  // 3, so 4 is the first one too high, and -1 is below them all.
  const std::vector<Case> cases = {
      {"canvasCode0", GalleryScene::kCanvases, "canvas code 4"},
      {"frameCode0", -1, "frame code -1"},
      {"decorCode0", 99, "decoration code 99"},
      {"levelCode0", GalleryScene::kLevels, "level code 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    GalleryScene f;
    fill(f, 1);
    // Comes after fill(), which writes levelCode0 itself and would otherwise replace the bad
    // level.
    f.store.setInt(c.key, c.code);
    LogCapture log;
    f.start();
    Gallery& g = f.gallery();
    EXPECT_EQ(f.pictureMaterial(0).texture("_SecondTex"), f.canvas(0));
    EXPECT_EQ(f.pictureMaterial(0).texture("_LineTex"), f.lines(0));
    EXPECT_EQ(g.frameAt(0)->name(), "Frame 0");
    EXPECT_EQ(g.decorAt(0)->name(), "Decor 0");
    EXPECT_EQ(log.count(c.logged), 1) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(f.store.getInt(c.key), c.code);
  }
}

TEST(Gallery, ChangeCanvasFromACodeOutsideTheCatalogueStartsAtTheFirst) {
  GalleryScene f;
  fill(f, 1);
  f.store.setInt("canvasCode0", 40);
  LogCapture log;
  f.start();
  // Code 40 is shown as entry 0, so the next canvas is 1. Here the change does overwrite the bad
  // code in the store.
  f.gallery().ChangeCanvas();
  EXPECT_EQ(f.store.getInt("canvasCode0"), 1);
}

}  // namespace
}  // namespace pindora
