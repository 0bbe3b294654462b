// Whole frames in the desktop window, as the player sees them. Run under a
// display of its own, on the cores to be judged:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench/bench_frames
//
// BM_PaintingFrame: the play screen while the bot rolls paint, frame to
// frame (input, step, drawing, swap), beside the floor: a program of ours in
// the same window that draws one full-window textured quad and swaps, timed
// in the same run. Target: median at most 3 x the floor's, p99 at most 4 x.
// Beside the periods, the processor time per frame of both, and the frames
// apart: those drawn whole (the camera moving: every pixel changes) and
// those where only the changed rectangles were drawn again (drawn_share:
// the part of the screen drawn, on average).
//
// BM_StillMenu: the menu after its fade, left alone for a few seconds in the
// live loop. Target: at most 1 swap a second and 3 % of one core (the
// process's CPU time, the rasteriser's threads included).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "backend/GlProgram.h"
#include "backend/Presenter.h"
#include "platform/store.h"

namespace pindora {
namespace {

using Clock = std::chrono::steady_clock;

double now() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// The game in a window, as main() runs it.
struct Game {
  Presenter presenter;
  std::unique_ptr<Runner> runner;

  bool open(bool vsync) {
    PresenterOptions po;
    po.window.vsync = vsync;
    po.audio = false;
    std::string error;
    if (!presenter.open(po, &error)) {
      std::cerr << "bench_frames: " << error << "\n";
      return false;
    }
    RunnerOptions ro;
    ro.seed = 1;
    ro.width = presenter.window().drawableWidth();
    ro.height = presenter.window().drawableHeight();
    runner = std::make_unique<Runner>(ro);
    return runner->start(std::cerr);
  }
};

// One full-window textured quad, and the swap: the least a frame can cost.
struct Floor {
  GlProgram program;
  GLuint vao = 0, vbo = 0, texture = 0;

  bool build(bool gles) {
    std::string error;
    if (!program.build(R"(
layout(location = 0) in vec3 aPos;
out vec2 vUv;
void main() { vUv = aPos.xy; gl_Position = vec4(aPos.xy * 2.0 - 1.0, 0.0, 1.0); }
)",
                       R"(
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColour;
void main() { fragColour = texture(uTex, vUv); }
)",
                       gles, &error)) {
      std::cerr << "bench_frames: " << error << "\n";
      return false;
    }
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    std::vector<uint8_t> px(1280 * 720 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 31 % 251);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1280, 720, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
  }
  ~Floor() {
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  void frame(Window& w) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w.drawableWidth(), w.drawableHeight());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    w.swap();
  }
};

// Frame-to-frame periods of n frames.
template <class F>
std::vector<double> periods(int n, F&& frame) {
  std::vector<double> out;
  double last = now();
  for (int i = 0; i < n; ++i) {
    frame();
    double t = now();
    out.push_back(t - last);
    last = t;
  }
  return out;
}

void BM_PaintingFrame(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    if (!g.open(false)) {
      state.SkipWithError("no window");
      return;
    }
    Scene& scene = g.runner->scene();
    Autoplay bot(*g.runner);
    g.presenter.setBeforeStep([&bot](Scene& s) { bot.drive(s); });
    const float dt = 1.0f / 60;
    // Until the bot is rolling paint on the picture.
    int frames = 0;
    for (; frames < 4000; ++frames) {
      g.presenter.frame(scene, dt);
      Object* pressed = scene.pressedObject();
      if (pressed && pressed->compareTag("Drawing")) break;
    }
    if (frames == 4000) {
      state.SkipWithError("the bot did not start painting");
      return;
    }
    // Frames while the pointer is down on the picture; the bot lifts it
    // between strokes, those frames count too (the screen still moves).
    double cpu0 = cpuSeconds();
    // How much of the screen the frames drew again, and which were drawn
    // whole (the camera moving, say).
    double drawnShare = 0;
    int whole = 0;
    std::vector<bool> wholeFrame;
    double wholeCpu = 0, partCpu = 0;
    const GlRenderer& renderer = g.presenter.renderer();
    const double screen = static_cast<double>(g.presenter.window().drawableWidth()) *
                          g.presenter.window().drawableHeight();
    std::vector<double> play = periods(240, [&] {
      const double c0 = cpuSeconds();
      g.presenter.frame(scene, dt);
      wholeFrame.push_back(g.presenter.drewLastFrame() && renderer.lastRunWhole());
      (wholeFrame.back() ? wholeCpu : partCpu) += cpuSeconds() - c0;
      if (!g.presenter.drewLastFrame()) return;
      whole += renderer.lastRunWhole() ? 1 : 0;
      for (const Rect& r : renderer.lastDamage()) drawnShare += r.width * double(r.height) / screen;
    });
    const double playCpu = (cpuSeconds() - cpu0) / 240;
    Floor floor;
    if (!floor.build(g.presenter.window().isGles())) {
      state.SkipWithError("the floor program does not build");
      return;
    }
    cpu0 = cpuSeconds();
    std::vector<double> base = periods(240, [&] { floor.frame(g.presenter.window()); });
    const double floorCpu = (cpuSeconds() - cpu0) / 240;
    std::vector<double> wholePeriods, partPeriods;
    for (size_t i = 10; i < play.size(); ++i) {
      (wholeFrame[i] ? wholePeriods : partPeriods).push_back(play[i]);
    }
    // The first frames warm caches up.
    play.erase(play.begin(), play.begin() + 10);
    base.erase(base.begin(), base.begin() + 10);
    const double pm = percentile(play, 0.5), p99 = percentile(play, 0.99);
    const double fm = percentile(base, 0.5), f99 = percentile(base, 0.99);
    state.counters["median_ms"] = pm * 1e3;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["floor_median_ms"] = fm * 1e3;
    state.counters["floor_p99_ms"] = f99 * 1e3;
    state.counters["x_floor_median"] = fm > 0 ? pm / fm : 0;
    state.counters["x_floor_p99"] = fm > 0 ? p99 / fm : 0;
    // The processor time of all the process's threads per frame: less moved
    // by other work on a shared machine than the wall-clock periods.
    state.counters["cpu_ms"] = playCpu * 1e3;
    state.counters["floor_cpu_ms"] = floorCpu * 1e3;
    state.counters["x_floor_cpu"] = floorCpu > 0 ? playCpu / floorCpu : 0;
    state.counters["drawn_share"] = drawnShare / 240;
    state.counters["whole_frames"] = whole;
    state.counters["whole_median_ms"] = percentile(wholePeriods, 0.5) * 1e3;
    state.counters["part_median_ms"] = percentile(partPeriods, 0.5) * 1e3;
    state.counters["part_p99_ms"] = percentile(partPeriods, 0.99) * 1e3;
    state.counters["whole_cpu_ms"] = whole ? wholeCpu / whole * 1e3 : 0;
    state.counters["part_cpu_ms"] = partCpu / std::max<size_t>(1, 240 - whole) * 1e3;
  }
}
BENCHMARK(BM_PaintingFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StillMenu(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    if (!g.open(true)) {
      state.SkipWithError("no window");
      return;
    }
    Scene& scene = g.runner->scene();
    // Past the fade, in the live loop as the player has it.
    double until = now() + 1.5;
    g.presenter.run(scene, [&] { return now() < until; });
    const PresenterStats before = g.presenter.stats();
    const double cpu0 = cpuSeconds(), t0 = now();
    until = t0 + 6;
    g.presenter.run(scene, [&] { return now() < until; });
    const double wall = now() - t0, cpu = cpuSeconds() - cpu0;
    const PresenterStats after = g.presenter.stats();
    state.counters["swaps_per_s"] = (after.swaps - before.swaps) / wall;
    state.counters["steps_per_s"] = (after.frames - before.frames) / wall;
    state.counters["cpu_percent"] = cpu / wall * 100;
  }
}
BENCHMARK(BM_StillMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
