/*
 * Runs the balance display against a stored amount, both at start and after the amount changes
 * under it. The tests read the label after single frames to pin the size of each step, and measure
 * how far the display has moved from its start to make room for the digits.
 */
#include "rewards/MoneyCounter.h"

#include <gtest/gtest.h>

#include "rewards/UiPlacement.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

struct CounterScene : test::SceneFixture {
  MoneyCounter* counter = nullptr;
  UiText* label = nullptr;
  Object* display = nullptr;

  explicit CounterScene(int money) {
    store.setInt("Money", money);
    scene->beginBuild();
    Object* canvas = scene->createObject("Canvas");
    canvas->add<UiCanvas>();
    display = scene->createObject("Balance", canvas);
    display->add<UiImage>()->position = {400, 300};
    Object* text = scene->createObject("Text", display);
    label = text->add<UiText>();
    // The shown number has to come from the store, since this text cannot be parsed as a start
    // value.
    label->text = "not a number";
    counter = display->add<MoneyCounter>();
    counter->MovingOnTheOnePoint = 10;
    scene->finishBuild();
    frames(1);
  }
  // The display's x relative to where it started.
  float shift() const { return placeOf(*display).x - counter->StartPos.x; }
};

TEST(MoneyCounter, ShowsTheStoredBalanceAtOnceAndShiftsLeftPerDigit) {
  CounterScene s(1234);
  EXPECT_EQ(s.label->text, "1234");
  EXPECT_FLOAT_EQ(s.shift(), -40);
  s.frames(3);
  EXPECT_EQ(s.label->text, "1234");
}

TEST(MoneyCounter, CountsInHundredsThenOnesTowardTheBalance) {
  struct Case {
    int from, to;
    std::vector<int> firstSteps;
    int framesToReach;
  };
  // Steps are 100 while the gap is over 100, else 1. From 0 to 250 that is two hundreds and 50
  // ones, 52 frames; from 250 to 30 it is two hundreds and 20 ones, 22 frames.
  const Case cases[] = {
      {0, 250, {100, 200, 201, 202}, 52},  // diamonds arrive
      {250, 30, {150, 50, 49, 48}, 22},    // money is spent
      {0, 100, {1, 2}, 100},               // exactly 100 apart goes by ones
      {0, 101, {100}, 2},
  };
  for (const Case& c : cases) {
    CounterScene s(c.from);
    s.store.setInt("Money", c.to);
    for (size_t i = 0; i < c.firstSteps.size(); ++i) {
      s.frames(1);
      EXPECT_EQ(s.label->text, std::to_string(c.firstSteps[i])) << c.from << " to " << c.to;
    }
    // Stops one frame short of the target, so arriving early fails as well as arriving late.
    s.frames(c.framesToReach - static_cast<int>(c.firstSteps.size()) - 1);
    EXPECT_NE(s.label->text, std::to_string(c.to)) << c.from << " to " << c.to;
    s.frames(1);
    EXPECT_EQ(s.label->text, std::to_string(c.to)) << c.from << " to " << c.to;
    EXPECT_FLOAT_EQ(s.shift(), -10.0f * std::to_string(c.to).size());
    s.frames(5);
    EXPECT_EQ(s.label->text, std::to_string(c.to));
  }
}

}  // namespace
}  // namespace pindora
