#pragma once
// When the next frame may start. Where the driver honours the swap interval
// the swap itself waits for the display and the pacer adds nothing; where it
// does not (Xvfb, some remote displays) frames that come faster than the
// display's refresh show it, and from then on the pacer sleeps each frame to
// the refresh period instead. Times are seconds on one steady clock.

#include <array>
#include <cstddef>

namespace pindora {

class FramePacer {
 public:
  // refreshHz 0 or less: 60. vsyncAsked false: the swap is known not to wait.
  FramePacer(double refreshHz, bool vsyncAsked);

  // A frame was swapped at now, right after the one before it (no sleep, no
  // idle wait between): its period tells whether the swap waited.
  void swapped(double now);
  // The loop waited (idle, or a sleep of ours): the next swap's period says
  // nothing about the swap.
  void interrupted();

  bool swapWaits() const { return swapWaits_; }
  double period() const { return period_; }
  // The time to sleep before a frame that starts now, given when the frame
  // before it started. 0 while the swap does the pacing.
  double sleepBefore(double now, double lastStart) const;

 private:
  static constexpr size_t kSamples = 8;
  double period_;
  bool swapWaits_;
  bool known_;
  double lastSwap_ = -1;
  std::array<double, kSamples> samples_{};
  size_t count_ = 0;
};

}  // namespace pindora
