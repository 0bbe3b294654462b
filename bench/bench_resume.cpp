// Undo and the picture in progress on the game's own scene headless, in play
// with a gradient chosen (the bot taps play and picks the colours).
//
// BM_SaveInProgress: what a stroke end's save costs the frame: the picture,
// the card and the play state copied and handed to the writer's thread.
// Counter: us per save. Target: at most 2000.
//
// BM_UndoStroke: one roller stroke across the picture is taken back (the
// stroke itself is not timed). Counters: us per undo, kb = bytes of the
// block it put back. Target: us at most 1000.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchPlay.h"
#include "canvas/StrokeUndo.h"
#include "flow/PictureResume.h"

namespace pindora {
namespace {

using bench::Clock;
using bench::since;

struct Play {
  std::unique_ptr<Runner> runner;
  StrokeUndo* undo = nullptr;
  PictureResume* resume = nullptr;

  bool start() {
    runner = bench::startPainting();
    if (!runner) return false;
    Object* drawing = runner->scene().findWithTag("Drawing");
    undo = drawing ? drawing->get<StrokeUndo>() : nullptr;
    Object* r = runner->scene().find("GamePlay/Resume");
    resume = r ? r->get<PictureResume>() : nullptr;
    return undo && resume;
  }

  // A stroke of the roller through picture pixels.
  bool stroke(const std::vector<IVec2>& pixels) {
    std::vector<Vec2> screen;
    for (IVec2 px : pixels) {
      Vec2 s;
      std::string error;
      if (!runner->pixelToScreen(px, s, error)) return false;
      screen.push_back(s);
    }
    runner->press(screen[0]);
    for (size_t i = 1; i < screen.size(); ++i) runner->move(screen[i]);
    runner->release();
    return true;
  }
};

Play& play() {
  static Play p;
  static bool ready = p.start();
  if (!ready) p.runner.reset();
  return p;
}

void BM_SaveInProgress(benchmark::State& state) {
  Play& p = play();
  if (!p.runner) {
    state.SkipWithError("the game did not reach painting");
    return;
  }
  double seconds = 0;
  size_t n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    p.resume->saveNow();
    seconds += since(t0);
    ++n;
    // The writer keeps only the newest state; let it write this one.
    state.PauseTiming();
    p.resume->flush();
    state.ResumeTiming();
  }
  state.counters["us"] = seconds / static_cast<double>(n) * 1e6;
}
BENCHMARK(BM_SaveInProgress)->Iterations(100);

void BM_UndoStroke(benchmark::State& state) {
  Play& p = play();
  if (!p.runner) {
    state.SkipWithError("the game did not reach painting");
    return;
  }
  std::vector<IVec2> path;
  for (int y = 20; y <= 360; y += 10) path.push_back({250 + (y % 40), y});
  double seconds = 0, bytes = 0;
  size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int64_t before = p.undo->bytesKept();
    if (!p.stroke(path) || !p.undo->canUndo()) {
      state.SkipWithError("the stroke left nothing to take back");
      return;
    }
    bytes += static_cast<double>(p.undo->bytesKept() - before);
    state.ResumeTiming();
    auto t0 = Clock::now();
    p.undo->Undo();
    seconds += since(t0);
    ++n;
  }
  state.counters["us"] = seconds / static_cast<double>(n) * 1e6;
  state.counters["kb"] = bytes / static_cast<double>(n) / 1024;
}
BENCHMARK(BM_UndoStroke)->Iterations(100);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
