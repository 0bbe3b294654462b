// The canvas's paint work per drag event and per release on a 512 x 384
// picture, each beside a memcpy of the bytes its blocks hold (picture and
// stencil blocks), measured in the same run. Counters: us = microseconds per
// event, memcpy_us = the same bytes copied, x_memcpy = their ratio.
//
// Targets: roller (ribbon + butterfly) under 500 us and within 4x of its
// memcpy; GetWhiteSpace within 3x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "canvas/AutoPaintMe.h"
#include "canvas/Strokes.h"

namespace pindora {
namespace {

constexpr int kW = 512, kH = 384, kStep = 10;

struct Canvas {
  Canvas() {
    picture = std::make_shared<Texture>(kW, kH);
    picture->setPixels(std::vector<Colour>(kW * kH, Colour::white()));
    // Left half open, right half covered.
    stencil = std::make_shared<Texture>(kW, kH);
    std::vector<Colour> px(kW * kH, Colour::clear());
    for (int y = 0; y < kH; ++y) {
      for (int x = kW / 2; x < kW; ++x) px[x + y * kW] = Colour{0.2f, 0.2f, 0.2f, 1};
    }
    stencil->setPixels(px);
    mask = stencil->getPixels();
  }
  strokes::Target target() { return {picture.get(), stencil.get(), &mask}; }
  TexturePtr picture, stencil;
  std::vector<Colour> mask;
};

// One drag event of a roller stroke: the joint, the directions and the end.
struct Event {
  IVec2 from, to;
  Vec2 previousDir, actualDir;
};

// A gently curving loop of 10-pixel steps, smoothed the way the canvas does it.
std::vector<Event> rollerEvents() {
  std::vector<Event> out;
  IVec2 at{256, 100};
  Vec2 dir(0, 0);
  for (int i = 0; i < 72; ++i) {
    const float a = i * 5.0f * kDeg2Rad;
    IVec2 next{at.x + static_cast<int>(std::lround(kStep * std::cos(a))),
               at.y + static_cast<int>(std::lround(kStep * std::sin(a)))};
    Vec2 v(static_cast<float>(next.x - at.x), static_cast<float>(next.y - at.y));
    Vec2 prev = i == 0 ? 2.0f * v : dir;
    dir = i == 0 ? 2.0f * v : prev * 0.5f + v;
    out.push_back({at, next, prev, dir});
    at = next;
  }
  return out;
}

size_t rainbowBytes(const Event& e) {
  Vec2 n = glm::normalize(e.actualDir);
  int hx = static_cast<int>(std::fabs(n.y) * 96), hy = static_cast<int>(std::fabs(n.x) * 96);
  int w = std::abs(e.to.x - e.from.x) + 2 * hx + 3, h = std::abs(e.to.y - e.from.y) + 2 * hy + 3;
  return static_cast<size_t>(w) * h * 4 * 2;
}

// Times memcpy of `bytes` the same number of times as the figure it stands
// beside, and reports both.
void report(benchmark::State& state, double seconds, size_t bytes) {
  static std::vector<uint8_t> src, dst;
  if (src.size() < bytes) {
    src.assign(bytes, 7);
    dst.assign(bytes, 0);
  }
  const int64_t n = state.iterations();
  auto t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < n; ++i) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  const double copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double us = seconds / n * 1e6, copyUs = copy / n * 1e6;
  state.counters["us"] = us;
  state.counters["memcpy_us"] = copyUs;
  state.counters["x_memcpy"] = copyUs > 0 ? us / copyUs : 0;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_RollerDragEvent(benchmark::State& state) {
  Canvas cv;
  const std::vector<Event> events = rollerEvents();
  const std::vector<Colour> table =
      strokes::getGradient(std::vector<Colour>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}, 192);
  size_t bytes = 0;
  for (const Event& e : events) bytes += rainbowBytes(e) + 192 * 192 * 4 * 2;
  bytes /= events.size();
  size_t i = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const Event& e = events[i++ % events.size()];
    strokes::drawButterfly(cv.target(), e.from, e.previousDir, e.actualDir, 96, table);
    strokes::drawRainbow(cv.target(), e.from, e.to, e.actualDir, 96, table);
  }
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
         bytes);
}
BENCHMARK(BM_RollerDragEvent);

void BM_MarkerDrawLine(benchmark::State& state) {
  Canvas cv;
  const std::vector<Event> events = rollerEvents();
  size_t bytes = 0;
  for (const Event& e : events) {
    int w = std::abs(e.to.x - e.from.x) + 50, h = std::abs(e.to.y - e.from.y) + 50;
    // Picture and stencil blocks, and the float mask copy of the block.
    bytes += static_cast<size_t>(w) * h * (4 + 4 + 16);
  }
  bytes /= events.size();
  size_t i = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const Event& e = events[i++ % events.size()];
    strokes::drawLine(cv.target(), 25, e.from, e.to, Colour{0.1f, 0.4f, 0.8f, 1}, true);
  }
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
         bytes);
}
BENCHMARK(BM_MarkerDrawLine);

void BM_GetWhiteSpace(benchmark::State& state) {
  Canvas cv;
  AutoPaintMe canvas;
  canvas.tex = cv.picture;
  canvas.StencilTexture = cv.stencil;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(canvas.GetWhiteSpace());
  report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
         static_cast<size_t>(489) * 384 * 4 * 2);
}
BENCHMARK(BM_GetWhiteSpace);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
