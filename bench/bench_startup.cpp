// The game as a process: from its start to its first frame, and its peak
// memory. Each run starts the desktop game afresh (the files in the OS cache,
// as on a second launch) under the current display:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench/bench_startup
//
// BM_FirstFrame: the game with --frames 1 runs to its first frame and exits;
// the time to its exit bounds the first frame from above, and its peak
// resident memory is that of the first menu frame. Targets: at most 0.2 s
// and 150 MiB.
// BM_ThroughALevel: the bot plays the first level to its end screen; the
// peak resident memory over it. Target: at most 170 MiB.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace pindora {
namespace {

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
};

Run runGame(std::vector<std::string> args) {
  args.insert(args.begin(), PINDORA_GAME_EXE);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run r;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, PINDORA_GAME_EXE, nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peakMiB = u.ru_maxrss / 1024.0;  // kilobytes on Linux
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

void BM_FirstFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<double> times, peaks;
  for (auto _ : state) {
    Run r = runGame({"--frames", "1", "--width", "1280", "--height", "720"});
    if (!r.ok) {
      state.SkipWithError("the game did not run");
      return;
    }
    times.push_back(r.seconds);
    peaks.push_back(r.peakMiB);
  }
  std::sort(times.begin(), times.end());
  state.counters["first_frame_s"] = times[times.size() / 2];
  state.counters["peak_MiB"] = *std::max_element(peaks.begin(), peaks.end());
}
BENCHMARK(BM_FirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ThroughALevel(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (auto _ : state) {
    Run r = runGame({"--autoplay", "--frames", "700", "--width", "1280", "--height", "720"});
    if (!r.ok) {
      state.SkipWithError("the game did not run");
      return;
    }
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["seconds"] = r.seconds;
  }
}
BENCHMARK(BM_ThroughALevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pindora

BENCHMARK_MAIN();
