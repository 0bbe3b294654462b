// When the live loop sleeps before a frame: nothing where the swap waits for
// the display, up to the refresh period where it does not.

#include "backend/FramePacer.h"

#include <gtest/gtest.h>

namespace pindora {
namespace {

constexpr double kHz = 60, kPeriod = 1.0 / kHz;

// Swaps n frames back to back, each period seconds after the one before.
double swapEvery(FramePacer& p, double period, int n, double t = 10) {
  for (int i = 0; i < n; ++i) p.swapped(t += period);
  return t;
}

TEST(FramePacer, LearnsFromSwapPeriodsWhetherTheSwapWaits) {
  struct Case {
    const char* what;
    bool vsyncAsked;
    double swapPeriod;
    bool waits;
  };
  const Case cases[] = {
      {"vsync honoured: swaps a refresh apart", true, kPeriod, true},
      {"vsync ignored: swaps come far sooner", true, 0.002, false},
      {"slow frames look the same either way and need no sleep", true, 0.05, true},
      {"no vsync asked: sleeps from the start", false, kPeriod, false},
  };
  for (const Case& c : cases) {
    FramePacer p(kHz, c.vsyncAsked);
    const double t = swapEvery(p, c.swapPeriod, 20);
    EXPECT_EQ(p.swapWaits(), c.waits) << c.what;
    // Right after a frame that started at t, the rest of the period.
    EXPECT_NEAR(p.sleepBefore(t + 0.004, t), c.waits ? 0 : kPeriod - 0.004, 1e-9) << c.what;
    EXPECT_EQ(p.sleepBefore(t + 0.1, t), 0) << c.what << ": a late frame does not sleep";
  }
}

TEST(FramePacer, WaitsBetweenSwapsSayNothingAboutTheSwap) {
  FramePacer p(kHz, true);
  // Each swap comes soon after a wait of the loop's own (idle, a sleep):
  // the time since the swap before the wait is no swap period.
  double t = 10;
  for (int i = 0; i < 40; ++i) {
    p.interrupted();
    p.swapped(t += 0.002);
  }
  EXPECT_TRUE(p.swapWaits());
  // One hiccup among refresh-paced swaps decides nothing either.
  FramePacer q(kHz, true);
  t = swapEvery(q, kPeriod, 7);
  q.swapped(t + 0.001);
  swapEvery(q, kPeriod, 8, t + 0.001);
  EXPECT_TRUE(q.swapWaits());
}

TEST(FramePacer, AnUnknownRefreshRateCountsAsSixtyHertz) {
  for (double hz : {0.0, -1.0}) {
    FramePacer p(hz, false);
    EXPECT_NEAR(p.period(), kPeriod, 1e-12);
  }
  EXPECT_NEAR(FramePacer(144, false).period(), 1.0 / 144, 1e-12);
}

}  // namespace
}  // namespace pindora
