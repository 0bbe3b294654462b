// Picture export on a 512 x 384 level picture: the join of the line art and
// the quarter turn (target: 2 ms together), and the whole save against the
// PNG encoding of the same texture alone (target: within 1.5 x). The save
// writes into a temporary folder on the machine's own disk, with its syncs.
// Ratios are printed at the end.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "export/PictureSaver.h"
#include "platform/assets.h"
#include "platform/png.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/store.h"

#include "BenchRecorder.h"

namespace {

using namespace pindora;
namespace fs = std::filesystem;

// The blank sheet is used only if it has exactly this size, since the loops below index pixels as
// (y * kWidth + x) * 4.
constexpr int kWidth = 512, kHeight = 384;

// The first level's sheet and line art when the content is built, painted in
// soft bands as the roller leaves it; a drawn stand-in otherwise.
struct Level {
  Texture painted{kWidth, kHeight};
  TexturePtr lines;

  Level() {
    Assets assets(Assets::defaultRoots());
    std::string error;
    TexturePtr blank = assets.texture("levels/01-house/blank.png", &error);
    lines = assets.texture("levels/01-house/lines.png", &error);
    if (blank && lines && blank->width() == kWidth && blank->height() == kHeight) {
      painted.copyFrom(*blank);
    } else {
      // Reached when either picture is missing or the sheet has another size; line art that did
      // load is replaced too, so both textures come from the same source.
      lines = std::make_shared<Texture>(kWidth, kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          uint8_t* p = painted.data() + (y * kWidth + x) * 4;
          // Paper with a clear margin: alpha is 0 in the first 24 columns and the first 5 rows.
          p[3] = x < 24 || y < 5 ? 0 : 255;
          uint8_t* l = lines->data() + (y * kWidth + x) * 4;
          // Rings around (256, 192) from the squared distance, in integer division. At x = 266, y
          // = 192 it is 100 / 40 = 2, a soft edge of alpha 96; at x = 296 it is 1600 / 40 % 40 =
          // 0, a solid line.
          const int d = ((x - 256) * (x - 256) + (y - 192) * (y - 192)) / 40 % 40;
          l[3] = d < 2 ? 255 : d < 3 ? 96 : 0;
        }
      }
    }
    // Only the three colour bytes are written, so the sheet's alpha stays as loaded or drawn
    // above.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = painted.data() + (y * kWidth + x) * 4;
        const int band = y / 64;
        p[0] = static_cast<uint8_t>(120 + band * 20 + x / 8);
        p[1] = static_cast<uint8_t>(200 - band * 25);
        p[2] = static_cast<uint8_t>(60 + (x * 3) / 8);
      }
    }
  }
};

const Level& level() {
  // Built on the first call and shared by the benchmarks after that; each caller makes that call
  // outside its timed part.
  static Level l;
  return l;
}

void BM_JoinAndTurn(benchmark::State& state) {
  Texture work(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    // The join works in place, so each pass needs a fresh copy of the painted sheet, made with the
    // timer stopped.
    work.copyFrom(level().painted);
    state.ResumeTiming();
    joinLineArt(work, *level().lines);
    TexturePtr upright = quarterTurnClockwise(work);
    benchmark::DoNotOptimize(upright->data());
  }
}

TexturePtr uprightPicture() {
  // A copy, so that the shared level never gets the lines joined into it.
  Texture work(level().painted);
  joinLineArt(work, *level().lines);
  return quarterTurnClockwise(work);
}

void BM_EncodePng(benchmark::State& state) {
  TexturePtr picture = uprightPicture();
  for (auto _ : state) {
    std::vector<uint8_t> png = encodePng(*picture);
    benchmark::DoNotOptimize(png.data());
  }
}

void BM_SaveThePicture(benchmark::State& state) {
  std::string root = (fs::temp_directory_path() / "pindora-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's in root, so the paths below must be built after it.
  if (!mkdtemp(root.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  MemoryStore store;
  Scene scene(store);
  HeadlessServices services;
  services.services.folders.data = root + "/data";
  services.services.folders.pictures = root + "/Pictures/Pindora";
  scene.setServices(&services.services);
  PictureSaver* saver = scene.createObject("SaveToDevice")->add<PictureSaver>();
  saver->Picture = uprightPicture();
  for (auto _ : state) {
    saver->SaveThePicture();
    state.PauseTiming();
    // The index lists what was saved; emptying it after each pass keeps an earlier entry from
    // hiding a failed save. The break still reaches the folder's removal.
    if (services.mediaIndex.files.empty()) {
      state.SkipWithError("the picture was not saved");
      break;
    }
    fs::remove(services.mediaIndex.files.back());
    services.mediaIndex.files.clear();
    services.clock.time += std::chrono::seconds(1);
    state.ResumeTiming();
  }
  fs::remove_all(root);
}

// These names are the keys printRatios looks up; a name changed only here reads as 0 and its line
// is silently left out.
BENCHMARK(BM_JoinAndTurn)->Name("JoinAndTurn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Name("EncodePng")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThePicture)->Name("SaveThePicture")->Unit(benchmark::kMillisecond);

void printRatios(const BenchRecorder& recorder) {
  auto ms = [&](const char* k) { return recorder.ns(k) / 1e6; };
  std::printf("\n512 x 384 picture export\n");
  if (ms("JoinAndTurn") > 0) {
    std::printf("  join and turn %.2f ms (target 2 ms)\n", ms("JoinAndTurn"));
  }
  // A benchmark filtered out on the command line has time 0, so the ratio is printed, and divided,
  // only when both ran.
  if (ms("EncodePng") > 0 && ms("SaveThePicture") > 0) {
    std::printf("  save %.2f ms against encoding alone %.2f ms: %.2f x (target 1.5 x)\n",
                ms("SaveThePicture"), ms("EncodePng"), ms("SaveThePicture") / ms("EncodePng"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runAndPrintRatios(argc, argv, printRatios);
}
