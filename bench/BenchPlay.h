#pragma once
// The game's own scene headless and in play, with a gradient chosen: the bot
// taps play and picks the colours, and stops as its first stroke goes down.

#include <chrono>
#include <iostream>
#include <memory>

#include "app/Autoplay.h"
#include "app/Runner.h"

namespace pindora::bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Null when the game did not reach painting; the pointer is up again.
inline std::unique_ptr<Runner> startPainting() {
  RunnerOptions o;
  o.seed = 1;
  auto runner = std::make_unique<Runner>(o);
  if (!runner->start(std::cerr)) return nullptr;
  Autoplay bot(*runner);
  for (int i = 0; i < 20000; ++i) {
    if (bot.tick() != Autoplay::Status::Running) return nullptr;
    Object* pressed = runner->scene().pressedObject();
    if (pressed && pressed->compareTag("Drawing")) break;
  }
  runner->release();
  return runner;
}

}  // namespace pindora::bench
