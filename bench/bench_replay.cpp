// The replay film of a ten-stencil picture: ten cards that each open an
// upright band of the 512 x 384 sheet, each coloured with six roller strokes
// of three colours that zigzag over its band and past it, and line art over
// all; then the film is made as the Save film button makes it, on this
// thread.
//
// Counters: s = seconds to replay and encode the film, MB = its size,
// calls = the primitive calls replayed, frames = the film's frames.
// Targets: at most 3 s and 2 MB.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "canvas/AutoPaintMe.h"
#include "canvas/Strokes.h"
#include "canvas/TimeLapse.h"
#include "export/ReplayButton.h"

namespace pindora {
namespace {

constexpr int kW = 512, kH = 384, kStencils = 10;

Colour hue(float h) {
  const float r = 0.5f + 0.5f * std::cos(6.2832f * h);
  const float g = 0.5f + 0.5f * std::cos(6.2832f * (h - 0.33f));
  const float b = 0.5f + 0.5f * std::cos(6.2832f * (h - 0.67f));
  return {r, g, b, 1};
}

// Paints the picture as a player would, through the primitives, recording
// every call as the canvas does.
TimeLapse paintTenStencils(Texture& line) {
  Texture picture(kW, kH);
  picture.setPixels(std::vector<Colour>(kW * kH, Colour::white()));
  std::vector<TexturePtr> cards;
  for (int i = 0; i < kStencils; ++i) {
    auto card = std::make_shared<Texture>(kW, kH);
    std::vector<Colour> px(kW * kH, Colour{0.2f, 0.2f, 0.2f, 1});
    const int x0 = 23 + 489 * i / kStencils, x1 = 23 + 489 * (i + 1) / kStencils;
    for (int y = 0; y < kH; ++y) {
      for (int x = x0; x < x1; ++x) px[x + y * kW] = Colour::clear();
    }
    card->setPixels(px);
    cards.push_back(card);
  }
  // Line art: a grid of dark strokes, as a drawing's outlines would cross
  // the sheet.
  std::vector<Colour> ink(kW * kH, Colour::clear());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (x % 64 < 3 || y % 48 < 3) ink[x + y * kW] = Colour{0.17f, 0.13f, 0.11f, 1};
    }
  }
  line.setPixels(ink);

  TimeLapse lapse;
  std::vector<Colour> mask;
  for (int i = 0; i < kStencils; ++i) {
    mask = cards[i]->getPixels();
    lapse.cardHanded(cards[i].get());
    const strokes::Target t{&picture, cards[i].get(), &mask};
    const int cx = 23 + 489 * (2 * i + 1) / (2 * kStencils);
    for (int stroke = 0; stroke < 6; ++stroke) {
      const Colour clr[3] = {hue(0.1f * i + 0.03f * stroke), hue(0.1f * i + 0.3f),
                             hue(0.1f * i + 0.6f)};
      const std::vector<Colour> table = strokes::getGradient(clr, AutoPaintMe::kGradientLength);
      IVec2 prev{cx - 30, 0};
      for (int y = 10; y < kH; y += 10) {
        const IVec2 at{cx - 30 + (y / 10 % 6) * 12, y};
        const Vec2 dir(static_cast<float>(at.x - prev.x), static_cast<float>(at.y - prev.y));
        lapse.butterfly(t, prev, dir, dir, AutoPaintMe::kRibbonRadius, table);
        strokes::drawButterfly(t, prev, dir, dir, AutoPaintMe::kRibbonRadius, table);
        lapse.rainbow(t, prev, at, dir, AutoPaintMe::kRibbonRadius, table);
        strokes::drawRainbow(t, prev, at, dir, AutoPaintMe::kRibbonRadius, table);
        prev = at;
      }
    }
  }
  return lapse;
}

void BM_ReplayFilmTenStencils(benchmark::State& state) {
  Texture line(kW, kH);
  const TimeLapse lapse = paintTenStencils(line);
  size_t bytes = 0;
  int frames = 0;
  double seconds = 0;
  size_t runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    std::vector<uint8_t> film =
        makeReplayFilm(lapse.record(), &line, FilmOptions{}, {}, &error, &frames);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (film.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes = film.size();
    ++runs;
  }
  state.counters["s"] = seconds / static_cast<double>(runs);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["calls"] = static_cast<double>(lapse.record().calls.size());
  state.counters["frames"] = frames;
}
BENCHMARK(BM_ReplayFilmTenStencils)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
