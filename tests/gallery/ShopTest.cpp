/*
 * Tests the shop buttons of the gallery, the switch between two menus and the main menu's way into
 * the gallery. The Shop fixture stores two compositions and hangs three Chooser buttons under the
 * frame menu; tests then press them through OnDown and read the outcome from the store, the child
 * objects and the active menus. Values a test puts into the store before start() are the saved
 * state the scene begins with. A change of composition shows on the buttons once the menu is shown
 * again, which reopen() does.
 */
#include <gtest/gtest.h>

#include "GalleryScene.h"
#include "gallery/Chooser.h"
#include "gallery/InGalleryButton.h"
#include "gallery/MenuChanger.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "rewards/BiggerSmaller.h"

namespace pindora {
namespace {

using test::GalleryScene;
using test::storeComposition;

// A shop button under the frame menu: its image, the padlock, the price
// label and the chosen mark.
Chooser* addButton(Scene& s, const std::string& type, int code, const std::string& price) {
  Object* menu = s.find("Gallery/Interface/Frames");
  // The name is type and code together, such as Frame3, and button(), shown() and opacity() find
  // the object by it.
  Object* b = s.createObject(type + std::to_string(code), menu);
  b->add<UiButton>();
  auto* lock = s.createObject("Lock", b);
  // Hidden at first, so a test that finds the padlock shown knows that Chooser turned it on.
  lock->setActive(false);
  auto* label = s.createObject("Price", b);
  label->add<UiText>()->text = price;
  s.createObject("Chosen", b)->setActive(false);
  auto* c = b->add<Chooser>();
  c->type = type;
  c->Code = code;
  c->Menu0 = menu;
  c->Menu1 = s.find("Gallery/Interface/Buttons");
  c->Gllry = s.find("Gallery")->get<Gallery>();
  c->BS = s.find("Gallery/Interface/Buttons")->get<BiggerSmaller>();
  c->AS = s.find("Gallery/Interface/Buttons")->get<AudioSource>();
  return c;
}

// The scene with a free frame, a frame for 120 and a decoration for 80. The last two share the
// code 3, so that a mix-up of their keys would show.
struct Shop : GalleryScene {
  Shop() {
    storeComposition(store, 0);
    storeComposition(store, 1);
    // Only kept here and run later on the built scene, which leaves a test time to set money or
    // codes in the store before start().
    extra = [](Scene& s) {
      Object* buttons = s.find("Gallery/Interface/Buttons");
      // Disabled at first, so that finding it enabled later is the sign of a refused purchase.
      buttons->add<BiggerSmaller>()->setEnabled(false);
      buttons->add<AudioSource>();
      s.find("Gallery/Interface/Frames")->setActive(true);
      addButton(s, "frame", 0, "0");
      addButton(s, "Frame", 3, "120");
      addButton(s, "decor", 3, "80");
    };
  }
  Chooser& button(const std::string& name) const {
    return *at("Gallery/Interface/Frames/" + name)->get<Chooser>();
  }
  bool shown(const std::string& name, const char* child) const {
    return at("Gallery/Interface/Frames/" + name + "/" + child)->activeSelf();
  }
  float opacity(const std::string& name) const {
    return at("Gallery/Interface/Frames/" + name)->get<UiButton>()->colour.a;
  }
  // Shows the menu again, as the player opening it does once the pause
  // after a step is over.
  void reopen() {
    frames(70);
    // Hiding first makes the next line a real change even when the menu is still open.
    at("Gallery/Interface/Frames")->setActive(false);
    at("Gallery/Interface/Frames")->setActive(true);
  }
  int plays() const {
    return static_cast<int>(at("Gallery/Interface/Buttons")->get<AudioSource>()->playCount());
  }
};

TEST(Chooser, AFreeItemIsUsableAtOnceAndWritesNoKey) {
  Shop f;
  f.start();
  Chooser& free = f.button("frame0");
  EXPECT_EQ(free.ButtonPhase, Chooser::kUsable);
  EXPECT_FLOAT_EQ(f.opacity("frame0"), 1);
  // Frame 0 is the one every new composition has.
  EXPECT_TRUE(f.shown("frame0", "Chosen"));
  // Moves to composition 1, so the choice below must land in frameCode1 and not in frameCode0.
  f.gallery().NextPicture();
  free.OnDown();
  EXPECT_FALSE(f.store.has("0frame"));
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(f.store.getInt("frameCode1", -1), 0);
  EXPECT_FALSE(f.at("Gallery/Interface/Frames")->activeSelf());
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons")->activeSelf());
}

TEST(Chooser, ALockedItemIsBoughtAndHungWithTwoPresses) {
  Shop f;
  // Exactly the price, the smallest balance that must do: 120 - 120 leaves 0.
  f.store.setInt("Money", 120);
  f.start();
  Chooser& b = f.button("Frame3");
  EXPECT_EQ(b.ButtonPhase, Chooser::kLocked);
  EXPECT_TRUE(f.shown("Frame3", "Lock"));
  EXPECT_FALSE(f.shown("Frame3", "Price"));
  EXPECT_FLOAT_EQ(f.opacity("Frame3"), 0.5f);

  // The first press only swaps the padlock for the price. Money is taken by the second.
  b.OnDown();
  EXPECT_EQ(b.ButtonPhase, Chooser::kPriceShown);
  EXPECT_FALSE(f.shown("Frame3", "Lock"));
  EXPECT_TRUE(f.shown("Frame3", "Price"));
  EXPECT_EQ(f.store.getInt("Money"), 120);

  b.OnDown();
  EXPECT_EQ(f.store.getInt("Money", -1), 0);
  // The key is the code followed by the type as the scene writes it.
  EXPECT_EQ(f.store.getInt("3Frame"), 1);
  EXPECT_EQ(f.plays(), 1);
  // A button of type Frame writes the same frameCode key as one of type frame; only the key of the
  // purchase keeps the capital letter.
  EXPECT_EQ(f.store.getInt("frameCode0"), 3);
  EXPECT_EQ(f.gallery().frameAt(0)->name(), "Frame 3");
  EXPECT_FALSE(f.at("Gallery/Interface/Frames")->activeSelf());

  // Bought for good, for every composition.
  f.gallery().NextPicture();
  f.reopen();
  EXPECT_EQ(b.ButtonPhase, Chooser::kUsable);
  EXPECT_FALSE(f.shown("Frame3", "Chosen"));
  // One press is enough now, because the purchase is stored without a composition number. The
  // balance of 0 shows that nothing is charged twice.
  b.OnDown();
  EXPECT_EQ(f.store.getInt("frameCode1"), 3);
  EXPECT_EQ(f.store.getInt("Money"), 0);
}

TEST(Chooser, ShortMoneySwellsTheBalanceAndKeepsThePrice) {
  Shop f;
  // One less than the price of 120, so the second press must fail and leave money, purchase key
  // and frame as they were.
  f.store.setInt("Money", 119);
  f.start();
  Chooser& b = f.button("Frame3");
  b.OnDown();
  b.OnDown();
  EXPECT_EQ(f.store.getInt("Money"), 119);
  EXPECT_FALSE(f.store.has("3Frame"));
  EXPECT_EQ(b.ButtonPhase, Chooser::kPriceShown);
  EXPECT_TRUE(f.shown("Frame3", "Price"));
  EXPECT_TRUE(f.at("Gallery/Interface/Buttons")->get<BiggerSmaller>()->enabled());
  EXPECT_EQ(f.store.getInt("frameCode0"), 0);
  // Shown again, the price falls back to the padlock.
  f.reopen();
  EXPECT_EQ(b.ButtonPhase, Chooser::kLocked);
  EXPECT_TRUE(f.shown("Frame3", "Lock"));
  EXPECT_FALSE(f.shown("Frame3", "Price"));
}

TEST(Chooser, TheItemOnTheCompositionInViewIsChosenAndUsableEvenUnbought) {
  Shop f;
  // Composition 1 wears frame 3 although no 3Frame key exists. With composition 0 in view the
  // button is still locked.
  f.store.setInt("frameCode1", 3);
  f.start();
  EXPECT_EQ(f.button("Frame3").ButtonPhase, Chooser::kLocked);
  f.gallery().NextPicture();
  f.reopen();
  EXPECT_TRUE(f.shown("Frame3", "Chosen"));
  EXPECT_EQ(f.button("Frame3").ButtonPhase, Chooser::kUsable);
  EXPECT_FLOAT_EQ(f.opacity("Frame3"), 1);
  EXPECT_FALSE(f.shown("frame0", "Chosen"));
}

TEST(Chooser, AFrameAndADecorationWithOneCodeHaveKeysApart) {
  Shop f;
  f.store.setInt("Money", 500);
  f.start();
  EXPECT_EQ(f.button("Frame3").prefsCode(), "3Frame");
  EXPECT_EQ(f.button("decor3").prefsCode(), "3decor");
  Chooser& decor = f.button("decor3");
  decor.OnDown();
  decor.OnDown();
  // Only the decoration was paid for: 500 - 80 = 420.
  EXPECT_EQ(f.store.getInt("Money"), 420);
  EXPECT_TRUE(f.store.has("3decor"));
  EXPECT_EQ(f.store.getInt("decorCode0"), 3);
  f.reopen();
  // Buying 3decor must not unlock the frame with the same code, even though the remaining 420
  // would pay for it.
  EXPECT_EQ(f.button("Frame3").ButtonPhase, Chooser::kLocked);
}

TEST(MenuChanger, HidesOneMenuAndShowsTheOther) {
  GalleryScene f;
  f.extra = [](Scene& s) {
    auto* m = s.find("Gallery/Interface")->add<MenuChanger>();
    m->Menu0 = s.find("Gallery/Interface/Buttons");
    m->Menu1 = s.find("Gallery/Interface/Decor");
  };
  f.start();
  f.at("Gallery/Interface")->get<MenuChanger>()->ChangeMenu();
  EXPECT_FALSE(f.at("Gallery/Interface/Buttons")->activeSelf());
  EXPECT_TRUE(f.at("Gallery/Interface/Decor")->activeSelf());
}

struct MenuWithGalleryButton : GalleryScene {
  MenuWithGalleryButton() {
    shownAtStart = false;
    extra = [](Scene& s) {
      Object* menu = s.find("Menu");
      Object* backdrop = s.createObject("Backdrop", menu);
      Object* b = s.createObject("GalleryButton", menu);
      // Starts disabled and with an empty label, so the tests see that InGalleryButton itself sets
      // both once something is saved.
      b->add<UiButton>()->interactable = false;
      s.createObject("Label", b)->add<UiText>();
      b->add<InGalleryButton>()->Background = backdrop;
    };
  }
};

TEST(InGalleryButton, IsHiddenWithItsBackdropWhileNothingIsSaved) {
  MenuWithGalleryButton f;
  f.start();
  EXPECT_FALSE(f.at("Menu/GalleryButton")->activeSelf());
  EXPECT_FALSE(f.at("Menu/Backdrop")->activeSelf());
}

TEST(InGalleryButton, OpensTheGalleryInTheSameScene) {
  MenuWithGalleryButton f;
  storeComposition(f.store, 0);
  f.start();
  Object* button = f.at("Menu/GalleryButton");
  ASSERT_TRUE(button->activeSelf());
  EXPECT_EQ(f.at("Menu/GalleryButton/Label")->get<UiText>()->text, "Go to gallery");
  EXPECT_TRUE(button->get<UiButton>()->interactable);
  // Taken before the press, to be compared after a frame has run: a scene load asked for by the
  // press would then have had a chance to finish and raise the count.
  const int loads = f.scene->loadsCompleted();
  button->get<InGalleryButton>()->Pressed();
  EXPECT_TRUE(f.at("Gallery")->activeSelf());
  EXPECT_FALSE(f.at("Menu")->activeSelf());
  EXPECT_EQ(f.store.getInt("Scene", -1), 0);
  EXPECT_EQ(f.slotShownAt(0), 0);
  f.frames(1);
  EXPECT_EQ(f.scene->loadsCompleted(), loads);
}

}  // namespace
}  // namespace pindora
