// The persistent store's costs on the frame thread.
//
// Targets:
//   - the end-of-frame commit of one integer write: median under 0.5 ms, and
//     the same within noise with 40 MB of text stored (100 saved pictures of
//     400 KB) as with an empty store;
//   - the end-of-frame commit of one 500 KB text write (a picture save), with
//     40 MB stored beside an empty store: reported, no target;
//   - start-up: open the store and read all 100 pictures' keys under 50 ms.
// Each commit is timed on its own, so the median and the tail are both
// shown; the writing itself is the store's thread's, and each benchmark
// starts with it done. The store lives in a folder
// under $TMPDIR (default /tmp): point TMPDIR at the disk the game uses.
// Start-up is measured with the file in the OS cache (a second launch).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;
using pindora::SqliteStore;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 100;
constexpr int kPictures50MB = 125;  // 125 x 400 KB
constexpr size_t kPictureBytes = 400 * 1024;
constexpr size_t kSaveBytes = 500 * 1024;

// A picture text as the game stores it: PNG bytes written as decimal numbers.
std::string pictureText(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s = "137 80 78 71 13 10 26 10";
  while (s.size() < size) {
    s += ' ';
    s += std::to_string(rng() % 256);
  }
  s.resize(size);
  return s;
}

using pindora::bench::Folder;

// One store file per amount of stored text, filled once and kept for the run.
struct Filled {
  Folder folder;
  std::string file;
  std::unique_ptr<SqliteStore> store;
};

Filled& filledStore(int pictures) {
  static std::map<int, std::unique_ptr<Filled>> stores;
  auto& slot = stores[pictures];
  if (!slot) {
    slot = std::make_unique<Filled>();
    slot->file = (slot->folder.path / "store.db").string();
    slot->store = SqliteStore::open(slot->file);
    if (!slot->store) std::abort();
    auto& s = *slot->store;
    // As the game writes them: one saved composition per frame.
    for (int i = 0; i < pictures; ++i) {
      std::string n = std::to_string(i);
      s.setText("pictureCode" + n, pictureText(kPictureBytes, static_cast<unsigned>(i)));
      s.setInt("levelCode" + n, i % 20);
      s.setInt("canvasCode" + n, i % 3);
      s.setInt("frameCode" + n, i % 5);
      s.setInt("decorCode" + n, i % 4);
      s.commit();
    }
    for (int i = 0; i < 40; ++i) s.setInt("colorCode" + std::to_string(i), 1);
    s.setInt("Money", 1000);
    s.setInt("MaxLevel", 19);
    s.flush();
  }
  return *slot;
}

struct Figures {
  double median = 0, p99 = 0, max = 0;  // microseconds
  size_t samples = 0;
  size_t over4ms = 0;  // a quarter of a 60 Hz frame: a visible hitch
};
std::map<std::string, Figures> results;  // the last (longest) run of each benchmark wins

Figures summarise(std::vector<double> us) {
  Figures f;
  if (us.empty()) return f;
  std::sort(us.begin(), us.end());
  f.samples = us.size();
  f.median = us[us.size() / 2];
  f.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  f.max = us.back();
  f.over4ms = static_cast<size_t>(us.end() - std::upper_bound(us.begin(), us.end(), 4000.0));
  return f;
}

void report(benchmark::State& state, const std::string& name, std::vector<double> us) {
  Figures f = summarise(std::move(us));
  results[name] = f;
  state.counters["median_us"] = f.median;
  state.counters["p99_us"] = f.p99;
  state.counters["max_us"] = f.max;
  state.counters["over_4ms"] = static_cast<double>(f.over4ms);
}

// Each benchmark starts with the disk's write-back done: a 500 KB commit a
// millisecond writes far faster than a disk takes it, and the next benchmark
// would otherwise pay for the previous one's backlog.
void settle(SqliteStore& s) {
  s.flush();
  ::sync();
}

// Arg 0: pictures already stored (0 or 100).
void BM_CommitOneInteger(benchmark::State& state) {
  const int pictures = static_cast<int>(state.range(0));
  SqliteStore& s = *filledStore(pictures).store;
  settle(s);
  std::vector<double> us;
  int32_t money = 0;
  for (auto _ : state) {
    s.setInt("Money", ++money);
    auto t0 = Clock::now();
    s.commit();
    double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    state.SetIterationTime(d / 1e6);
    us.push_back(d);
  }
  report(state, "int/" + std::to_string(pictures), std::move(us));
}

void BM_CommitOneText500K(benchmark::State& state) {
  const int pictures = static_cast<int>(state.range(0));
  SqliteStore& s = *filledStore(pictures).store;
  // Two different texts in turn, so each commit really changes the value.
  static const std::string texts[2] = {pictureText(kSaveBytes, 1000),
                                       pictureText(kSaveBytes, 1001)};
  settle(s);
  std::vector<double> us;
  size_t i = 0;
  for (auto _ : state) {
    s.setText("pictureCode" + std::to_string(kPictures), texts[++i % 2]);
    auto t0 = Clock::now();
    s.commit();
    double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    state.SetIterationTime(d / 1e6);
    us.push_back(d);
  }
  s.remove("pictureCode" + std::to_string(kPictures));
  s.commit();
  report(state, "text/" + std::to_string(pictures), std::move(us));
}

// A second launch: open the store (which reads everything into memory) and
// read every picture's keys, as the composition loader does.
void BM_StartupOpenAndReadAll(benchmark::State& state) {
  Filled& filled = filledStore(kPictures);
  filled.store.reset();  // closed, as the previous run of the game left it
  ::sync();
  std::vector<double> us;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto store = SqliteStore::open(filled.file);
    if (!store) {
      state.SkipWithError("cannot open the store");
      break;
    }
    for (int i = 0; i < kPictures; ++i) {
      std::string n = std::to_string(i);
      bytes += store->getText("pictureCode" + n).size();
      bytes +=
          static_cast<size_t>(store->getInt("levelCode" + n) + store->getInt("canvasCode" + n) +
                              store->getInt("frameCode" + n) + store->getInt("decorCode" + n));
    }
    double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    state.SetIterationTime(d / 1e6);
    us.push_back(d);
    store.reset();  // closing is not part of start-up: outside the manual time
  }
  benchmark::DoNotOptimize(bytes);
  filled.store = SqliteStore::open(filled.file);
  report(state, "startup", std::move(us));
}

// Frame commits of one integer with 50 MB stored, while now and then a large
// write (a batch of 24 pictures, 12 MB: more than the WAL keeps) goes in. The
// large write's own commit is not timed; the frame commits after it are, as
// the one after a large write used to cut the grown WAL back on the frame
// thread, and as the store's thread is then busy writing and checkpointing
// 12 MB. 20,000 frames: five and a half minutes of play, 83 large writes.
// Target: p99 <= 0.2 ms, max <= 2 ms.
void BM_FrameCommitsAmidLargeWrites(benchmark::State& state) {
  SqliteStore& s = *filledStore(kPictures50MB).store;
  static const std::string batch = pictureText(kSaveBytes, 2000);
  settle(s);
  std::vector<double> us;
  int32_t money = 0;
  int frame = 0;
  // Slow frame commits by how many frames after the last large write they
  // came: ones that cluster there are the store's, the rest the machine's.
  size_t slowSoonAfter = 0, slowLater = 0;
  for (auto _ : state) {
    if (++frame % 240 == 0) {
      for (int i = 0; i < 24; ++i)
        s.setText("pictureCode" + std::to_string(i), batch + char('a' + frame % 26));
      s.commit();
    }
    s.setInt("Money", ++money);
    auto t0 = Clock::now();
    s.commit();
    double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    state.SetIterationTime(d / 1e6);
    us.push_back(d);
    if (d > 2000) ++(frame % 240 < 30 ? slowSoonAfter : slowLater);
    // A frame's time at 60 Hz, so that the store's own thread runs as in play.
    std::this_thread::sleep_for(std::chrono::microseconds(2000));
  }
  state.counters["over_2ms_soon_after"] = static_cast<double>(slowSoonAfter);
  state.counters["over_2ms_later"] = static_cast<double>(slowLater);
  report(state, "frames/125", std::move(us));
}

BENCHMARK(BM_FrameCommitsAmidLargeWrites)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);
// Fixed counts: the hand-over takes microseconds or less, and each text
// iteration also copies 500 KB into the store outside the timing.
BENCHMARK(BM_CommitOneInteger)
    ->Arg(0)
    ->Arg(kPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100000);
BENCHMARK(BM_CommitOneText500K)
    ->Arg(0)
    ->Arg(kPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK(BM_StartupOpenAndReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printTargets() {
  auto get = [](const std::string& k) { return results.count(k) ? results[k] : Figures{}; };
  Figures i0 = get("int/0"), i100 = get("int/100"), t0 = get("text/0"), t100 = get("text/100"),
          st = get("startup");
  auto line = [](const char* what, const Figures& f) {
    if (f.samples == 0) return;  // filtered out of this run
    std::printf("  %-38s median %7.1f us  p99 %7.1f us  max %8.1f us  %zu of %zu over 4 ms\n", what,
                f.median, f.p99, f.max, f.over4ms, f.samples);
  };
  std::printf("\nStore targets (issue 2)\n");
  line("one-integer commit, empty store", i0);
  line("one-integer commit, 40 MB stored", i100);
  line("one 500 KB text commit, empty store", t0);
  line("one 500 KB text commit, 40 MB stored", t100);
  if (i0.samples && i100.samples) {
    bool under = i0.median < 500 && i100.median < 500;
    // Noise: the same commit's median moves by ~20 % or a few tens of us between runs.
    double diff = i100.median - i0.median;
    bool same = diff < std::max(30.0, 0.25 * i0.median);
    std::printf("  integer commit median < 500 us: %s; 40 MB vs empty: %.2f x (%+.1f us): %s\n",
                under ? "MET" : "MISSED", i100.median / i0.median, diff,
                same ? "within noise, MET" : "MISSED");
  }
  if (t0.samples && t100.samples) {
    std::printf("  text commit 40 MB vs empty: %.2f x\n", t100.median / t0.median);
  }
  if (Figures fr = get("frames/125"); fr.samples) {
    line("frame commits amid large writes, 50 MB", fr);
    std::printf("  frame commit p99 <= 200 us: %s; max <= 2 ms: %s\n",
                fr.p99 <= 200 ? "MET" : "MISSED", fr.max <= 2000 ? "MET" : "MISSED");
  }
  if (st.samples) {
    std::printf(
        "  start-up open + read of %d pictures (%.0f MB): median %.1f ms, max %.1f ms "
        "(target < 50 ms): %s\n",
        kPictures, kPictures * kPictureBytes / 1048576.0, st.median / 1000, st.max / 1000,
        st.median < 50000 ? "MET" : "MISSED");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printTargets();
  benchmark::Shutdown();
  return 0;
}
