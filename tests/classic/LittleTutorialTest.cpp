// The first-use tutorial: its three steps from a fresh store, the arrows
// following the panel and the watched card, and later starts without it.

#include <gtest/gtest.h>

#include "classic/ClassicScene.h"

namespace pindora {
namespace {

using test::ClassicOptions;
using test::ClassicScene;

struct Tutorial : ClassicScene {
  Tutorial() : ClassicScene(ClassicOptions{.tutorial = true}) {}
  void settle() { wait(0.6f); }
};

TEST(LittleTutorial, LeadsAFreshPlayerToTheToolsThenTheCardThenSaving) {
  Tutorial s;
  s.start();
  EXPECT_EQ(s.store.getInt("Tutorial", -1), 0);
  EXPECT_TRUE(s.arrow1->activeSelf());
  EXPECT_FALSE(s.arrow2->activeSelf());
  EXPECT_FALSE(s.saveButton->activeSelf());
  s.settle();

  // Offering the cards first only hides the first arrow while they are out.
  s.tap(s.cards[0]);
  s.settle();
  EXPECT_FALSE(s.arrow1->activeSelf());
  s.tap(s.cards[0]);  // onto the picture
  s.settle();
  s.tap(s.cards[1]);  // lifted again
  s.settle();
  EXPECT_TRUE(s.arrow1->activeSelf());
  EXPECT_EQ(s.tutorial->step(), 0);

  // Opening the tools: step 1; the second arrow waits for a closed panel.
  s.tap(s.tools[2]);
  s.settle();
  EXPECT_EQ(s.tutorial->step(), 1);
  EXPECT_FALSE(s.arrow1->activeSelf());
  EXPECT_FALSE(s.arrow2->activeSelf());
  s.tap(s.tools[2]);
  s.settle();
  EXPECT_FALSE(s.arrow2->activeSelf());
  s.tap(s.pots[2][3]);
  s.settle();
  EXPECT_TRUE(s.arrow2->activeSelf());

  // Playing the watched card ends it: the save button shows, for good.
  s.tap(s.cards[0]);
  s.settle();
  EXPECT_FALSE(s.arrow2->activeSelf());
  EXPECT_TRUE(s.saveButton->activeSelf());
  EXPECT_EQ(s.store.getInt("Tutorial"), 1);
  EXPECT_FALSE(s.tutorial->enabled());
}

TEST(LittleTutorial, LaterStartsLeaveTheSceneAsBuilt) {
  for (int stored : {1, 7}) {
    SCOPED_TRACE(stored);
    Tutorial s;
    s.store.setInt("Tutorial", stored);
    s.start();
    EXPECT_FALSE(s.tutorial->enabled());
    s.tap(s.tools[2]);
    s.settle();
    EXPECT_FALSE(s.arrow1->activeSelf());
    EXPECT_FALSE(s.arrow2->activeSelf());
    EXPECT_TRUE(s.saveButton->activeSelf());
    EXPECT_EQ(s.store.getInt("Tutorial"), stored);
  }
}

}  // namespace
}  // namespace pindora
