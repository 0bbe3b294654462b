// One roller drag event as the player makes it, on the game's own scene
// headless: the pointer moves, the frame runs (pointer to pixel, cursor,
// butterfly and ribbon piece, uploads, every other component's update), and
// the rectangles the frame made to upload are what it changed. Beside it, a
// memcpy of those bytes in the same run. The bot taps play and picks the
// colours; the drag is ours, a circle of 10-pixel steps over the picture.
//
// Counters: us = microseconds per drag event, bytes = bytes changed per
// event, memcpy_us = those bytes copied, x_memcpy = their ratio.
// Target: x_memcpy at most 3.
//
// BM_StrokeEnd: the frame that lifts the pointer after a short stroke, where
// the pulse overlay catches up with what the stroke painted, beside an
// ordinary frame with the pointer up. Counters: us = the release frame,
// idle_us = the ordinary one, hitch_us = their difference. Target: the hitch
// at most 300 us.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "BenchPlay.h"
#include "canvas/AutoPaintMe.h"

namespace pindora {
namespace {

using bench::Clock;
using bench::since;

// The game in play with a gradient chosen, the pointer up.
struct Play {
  std::unique_ptr<Runner> runner;
  AutoPaintMe* canvas = nullptr;

  bool start() {
    runner = bench::startPainting();
    if (!runner) return false;
    Object* drawing = runner->scene().findWithTag("Drawing");
    canvas = drawing ? drawing->get<AutoPaintMe>() : nullptr;
    return canvas && canvas->StencilTexture;
  }

  // Bytes of the rectangles uploaded since the last call.
  size_t changed() {
    size_t bytes = 0;
    for (Texture* t : {canvas->tex.get(), canvas->StencilTexture.get()}) {
      Rect r = t->takeUploadRect();
      bytes += static_cast<size_t>(r.width) * r.height * t->channels();
    }
    return bytes;
  }
};

void BM_RollerDragEvent(benchmark::State& state) {
  static Play play;
  static bool ready = play.start();
  if (!ready) {
    state.SkipWithError("the game did not reach painting");
    return;
  }
  Runner& r = *play.runner;
  // A circle of 10-pixel steps around the picture's middle.
  std::vector<Vec2> path;
  for (int i = 0; i < 72; ++i) {
    const float a = i * 5.0f * kDeg2Rad;
    IVec2 px{256 + static_cast<int>(std::lround(110 * std::cos(a))),
             192 + static_cast<int>(std::lround(110 * std::sin(a)))};
    Vec2 screen;
    std::string error;
    if (!r.pixelToScreen(px, screen, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    path.push_back(screen);
  }
  r.press(path[0]);
  play.changed();
  size_t bytes = 0, events = 0, i = 1;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    r.move(path[i]);
    seconds += since(t0);
    bytes += play.changed();
    ++events;
    if (++i == path.size()) i = 0;
  }
  r.release();
  const size_t perEvent = events ? bytes / events : 0;
  std::vector<uint8_t> src(std::max<size_t>(perEvent, 1), 7), dst(src.size());
  auto t0 = Clock::now();
  for (size_t k = 0; k < events; ++k) {
    std::memcpy(dst.data(), src.data(), perEvent);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double copy = since(t0);
  state.counters["us"] = seconds / static_cast<double>(events) * 1e6;
  state.counters["bytes"] = static_cast<double>(perEvent);
  state.counters["memcpy_us"] = copy / static_cast<double>(events) * 1e6;
  state.counters["x_memcpy"] = copy > 0 ? seconds / copy : 0;
}
BENCHMARK(BM_RollerDragEvent)->Iterations(2000);

void BM_StrokeEnd(benchmark::State& state) {
  static Play play;
  static bool ready = play.start();
  if (!ready) {
    state.SkipWithError("the game did not reach painting");
    return;
  }
  Runner& r = *play.runner;
  std::vector<Vec2> path;
  for (int i = 0; i < 8; ++i) {
    Vec2 screen;
    std::string error;
    if (!r.pixelToScreen({140 + 12 * i, 120 + 9 * i}, screen, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    path.push_back(screen);
  }
  double released = 0, idle = 0;
  size_t strokes = 0;
  for (auto _ : state) {
    r.press(path[0]);
    for (size_t i = 1; i < path.size(); ++i) r.move(path[strokes % 2 ? path.size() - i : i]);
    auto t0 = Clock::now();
    r.release();
    released += since(t0);
    t0 = Clock::now();
    r.frame();
    idle += since(t0);
    ++strokes;
  }
  const double n = static_cast<double>(std::max<size_t>(strokes, 1));
  state.counters["us"] = released / n * 1e6;
  state.counters["idle_us"] = idle / n * 1e6;
  state.counters["hitch_us"] = (released - idle) / n * 1e6;
}
BENCHMARK(BM_StrokeEnd)->Iterations(300);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
