#include "backend/FramePacer.h"

#include <algorithm>

namespace pindora {

FramePacer::FramePacer(double refreshHz, bool vsyncAsked)
    : period_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)),
      swapWaits_(vsyncAsked),
      known_(!vsyncAsked) {}

void FramePacer::swapped(double now) {
  const double last = lastSwap_;
  lastSwap_ = now;
  if (known_ || last < 0) return;
  samples_[count_++] = now - last;
  if (count_ < kSamples) return;
  // The median, so one slow frame or one hiccup decides nothing. A swap that
  // waits for the display cannot come much sooner than its period; frames
  // slower than the period look the same either way and need no sleep.
  std::array<double, kSamples> s = samples_;
  std::nth_element(s.begin(), s.begin() + kSamples / 2, s.end());
  if (s[kSamples / 2] < 0.75 * period_) {
    swapWaits_ = false;
    known_ = true;
  }
  count_ = 0;
}

void FramePacer::interrupted() {
  lastSwap_ = -1;
}

double FramePacer::sleepBefore(double now, double lastStart) const {
  if (swapWaits_) return 0;
  return std::max(0.0, lastStart + period_ - now);
}

}  // namespace pindora
