// The content build: every level folder rendered, checked and written, as
// `cmake --build` runs it. The sets are copies of the game's own levels (see
// LevelSet.h). Target: thirty levels cost at most twice what ten cost per
// level, so the build grows linearly with the levels.
//   bench/bench_levelbuild
//
// BM_BuildLevels/N: the build of N levels; per_level_s is the time per level.

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchFolder.h"
#include "LevelBuild.h"
#include "LevelSet.h"

namespace pindora {
namespace {

void BM_BuildLevels(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bench::Folder folder;
  if (!bench::copyLevels(PINDORA_LEVEL_SOURCES, folder.path / "levels", n)) {
    state.SkipWithError("the game's level folders could not be copied");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<std::string> errors =
        levelbuild::buildAll(folder.path / "levels", folder.path / "out");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!errors.empty()) {
      state.SkipWithError(errors.front().c_str());
      return;
    }
  }
  state.counters["per_level_s"] = seconds / static_cast<double>(state.iterations()) / n;
}
BENCHMARK(BM_BuildLevels)->Arg(10)->Arg(30)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
