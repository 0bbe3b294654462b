// The game as a process: from its start to its first frame, and its peak
// memory. Each run starts the desktop game afresh (the files in the OS cache,
// as on a second launch) under the current display:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench/bench_startup
//
// BM_FirstFrame: the game with --frames 1 runs to its first frame and exits;
// first_frame_s is the median time from the spawn to the game's debug line
// that the frame is shown, exit_s to its exit, and its peak resident memory
// is that of the first menu frame. Targets: at most 0.2 s and 150 MiB.
// BM_ThroughALevel: the bot plays the first level to its end screen; the
// peak resident memory over it. Target: at most 170 MiB.
// BM_FirstFrameWithLevels/N: BM_FirstFrame for a copy of the game installed
// in a temporary folder with N levels (copies of the game's own, see
// LevelSet.h) in its scene. Target: with 30 at most 1.3 times the time
// with 10.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "LevelBuild.h"
#include "LevelSet.h"

extern char** environ;

namespace pindora {
namespace {

struct Run {
  bool ok = false;
  double seconds = 0;      // to the exit
  double firstFrame = -1;  // to the game's word that its first frame is shown
  double peakMiB = 0;
};

// Runs the game to its exit; its debug log tells when the first frame is up.
Run runGame(std::vector<std::string> args, const std::string& exe = PINDORA_GAME_EXE) {
  args.insert(args.begin(), exe);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run r;
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  setenv("PINDORA_LOG", "debug", 1);
  auto t0 = std::chrono::steady_clock::now();
  auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return r;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    text.append(buf, static_cast<size_t>(n));
    if (r.firstFrame < 0 && text.find("the first frame is on screen") != std::string::npos) {
      r.firstFrame = since();
    }
  }
  close(out[0]);
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return r;
  r.seconds = since();
  r.peakMiB = u.ru_maxrss / 1024.0;  // kilobytes on Linux
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.firstFrame >= 0;
  return r;
}

void BM_FirstFrame(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<double> times, exits, peaks;
  for (auto _ : state) {
    Run r = runGame({"--frames", "1", "--width", "1280", "--height", "720"});
    if (!r.ok) {
      state.SkipWithError("the game did not run");
      return;
    }
    times.push_back(r.firstFrame);
    exits.push_back(r.seconds);
    peaks.push_back(r.peakMiB);
  }
  std::sort(times.begin(), times.end());
  std::sort(exits.begin(), exits.end());
  state.counters["first_frame_s"] = times[times.size() / 2];
  state.counters["exit_s"] = exits[exits.size() / 2];
  state.counters["peak_MiB"] = *std::max_element(peaks.begin(), peaks.end());
}
BENCHMARK(BM_FirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// A copy of the game with its content beside it as an installation has it:
// the build's content, but levels of its own. Empty on failure.
std::string installWithLevels(const std::filesystem::path& root, int levels) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path bin = root / "bin";
  const fs::path content = (bin / PINDORA_CONTENT_FROM_BIN).lexically_normal();
  fs::create_directories(bin, ec);
  fs::create_directories(content, ec);
  // The game finds its content beside its own file, so it is copied, not linked.
  if (!fs::copy_file(PINDORA_GAME_EXE, bin / "pindora", ec)) return {};
  fs::permissions(bin / "pindora", fs::perms::owner_exec, fs::perm_options::add, ec);
  for (const auto& e : fs::directory_iterator(PINDORA_CONTENT_DIR, ec)) {
    if (e.path().filename() != "levels") {
      fs::create_directory_symlink(fs::absolute(e.path()), content / e.path().filename(), ec);
    }
  }
  if (!bench::copyLevels(PINDORA_LEVEL_SOURCES, root / "sources", levels)) return {};
  if (!levelbuild::buildAll(root / "sources", content).empty()) return {};
  return (bin / "pindora").string();
}

void BM_FirstFrameWithLevels(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  bench::Folder folder;
  const std::string exe = installWithLevels(folder.path, static_cast<int>(state.range(0)));
  if (exe.empty()) {
    state.SkipWithError("the game could not be installed with its levels");
    return;
  }
  std::vector<double> times, peaks;
  for (auto _ : state) {
    Run r = runGame({"--frames", "1", "--width", "1280", "--height", "720"}, exe);
    if (!r.ok) {
      state.SkipWithError("the game did not run");
      return;
    }
    times.push_back(r.firstFrame);
    peaks.push_back(r.peakMiB);
  }
  std::sort(times.begin(), times.end());
  state.counters["first_frame_s"] = times[times.size() / 2];
  // The least disturbed run, for a machine that others share.
  state.counters["fastest_s"] = times.front();
  state.counters["peak_MiB"] = *std::max_element(peaks.begin(), peaks.end());
}
BENCHMARK(BM_FirstFrameWithLevels)->Arg(10)->Arg(30)->Iterations(9)->Unit(benchmark::kMillisecond);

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
