// The gallery's costs.
//
// Targets:
//   - saving a 512 x 384 picture (PNG encoding, picture text, store write and
//     its commit) at most 33 ms, and within 2 x of the PNG encoding alone;
//   - the picture-text writer no slower than a plain snprintf loop;
//   - start-up with 100 saved compositions: the loader at most 150 ms, the
//     whole start to the first menu frame at most 300 ms headless;
//   - placing one composition (parse, decode, upload) at most 15 ms.
// The pictures are painted as the roller paints: bands of gradients with
// some paper left white, so they compress as real ones do.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "app/Runner.h"
#include "gallery/AsyncLoad.h"
#include "gallery/Gallery.h"
#include "gallery/PictureText.h"
#include "gallery/TempDissapear.h"
#include "platform/log.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;
using namespace pindora;

constexpr int kCompositions = 100;

Texture paintedPicture(unsigned seed) {
  Texture t(512, 384);
  const Colour bands[] = {{1, 0.48f, 0.35f, 1},
                          {1, 0.82f, 0.25f, 1},
                          {0.37f, 0.83f, 0.54f, 1},
                          {0.24f, 0.78f, 0.94f, 1},
                          {0.48f, 0.42f, 0.94f, 1}};
  for (int y = 0; y < 384; ++y) {
    const int band = (y + static_cast<int>(seed) * 17) / 64 % 5;
    const Colour a = bands[band], b = bands[(band + 1 + seed) % 5];
    for (int x = 0; x < 512; ++x) {
      const float u = static_cast<float>(x) / 511.0f;
      // A dab of white paper where the roller did not reach.
      const float dx = x - 380.0f, dy = y - 120.0f - seed % 7 * 20.0f;
      const bool paper = dx * dx + dy * dy < 50.0f * 50.0f;
      t.setPixel(x, y, paper ? Colour::white() : blend(a, b, u));
    }
  }
  return t;
}

using pindora::bench::Folder;

void writeCompositions(Store& store, int n) {
  for (int i = 0; i < n; ++i) {
    store.setText(compositionKey("pictureCode", i), encodePictureText(paintedPicture(i)));
    store.setInt(compositionKey("levelCode", i), i % 10);
  }
  store.commit();
}

void BM_PngEncodeFast(benchmark::State& state) {
  Texture picture = paintedPicture(1);
  PngOptions fast;
  fast.fast = true;
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = encodePng(picture, fast);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeFast)->Unit(benchmark::kMillisecond);

void BM_PngEncodeDefault(benchmark::State& state) {
  Texture picture = paintedPicture(1);
  for (auto _ : state) benchmark::DoNotOptimize(encodePng(picture).data());
}
BENCHMARK(BM_PngEncodeDefault)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> pictureBytes() {
  PngOptions fast;
  fast.fast = true;
  return encodePng(paintedPicture(1), fast);
}

void BM_PictureTextWriter(benchmark::State& state) {
  const std::vector<uint8_t> png = pictureBytes();
  for (auto _ : state) benchmark::DoNotOptimize(writePictureText(png).data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.size()));
}
BENCHMARK(BM_PictureTextWriter)->Unit(benchmark::kMillisecond);

// The plain way, for comparison: one snprintf per byte.
void BM_PictureTextSnprintf(benchmark::State& state) {
  const std::vector<uint8_t> png = pictureBytes();
  for (auto _ : state) {
    std::string out;
    out.reserve(png.size() * 4);
    char piece[8];
    for (size_t i = 0; i < png.size(); ++i) {
      const int n = std::snprintf(piece, sizeof piece, i == 0 ? "%u" : " %u", png[i]);
      out.append(piece, static_cast<size_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.size()));
}
BENCHMARK(BM_PictureTextSnprintf)->Unit(benchmark::kMillisecond);

void BM_PictureTextRead(benchmark::State& state) {
  const std::string text = writePictureText(pictureBytes());
  std::vector<uint8_t> out;
  for (auto _ : state) {
    readPictureText(text, out, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PictureTextRead)->Unit(benchmark::kMillisecond);

// The whole save as the end screen runs it, with the end-of-frame commit into
// a store on disk that already holds 100 compositions.
void BM_SaveComposition(benchmark::State& state) {
  Folder folder;
  auto store = SqliteStore::open((folder.path / "store.db").string());
  writeCompositions(*store, kCompositions);
  HeadlessServices services;
  Scene scene(*store);
  scene.setServices(&services.services);
  scene.beginBuild();
  scene.createObject("Pictures")->setTag("LoadPictures");
  scene.find("Pictures")->add<AsyncLoad>();
  scene.finishBuild();
  Texture picture = paintedPicture(3);
  for (auto _ : state) {
    const int slot = saveComposition(scene, picture, 4);
    store->commit();
    state.PauseTiming();
    for (const char* kind : {"pictureCode", "levelCode"}) store->remove(compositionKey(kind, slot));
    store->commit();
    scene.find("Pictures")->get<AsyncLoad>()->allCompositions->pop_back();
    services.analytics.events.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveComposition)->Unit(benchmark::kMillisecond);

// The loader reading 100 compositions from a store already open.
void BM_AsyncLoad(benchmark::State& state) {
  MemoryStore store;
  writeCompositions(store, kCompositions);
  HeadlessServices services;
  for (auto _ : state) {
    Scene scene(store);
    scene.setServices(&services.services);
    scene.beginBuild();
    Object* o = scene.createObject("Pictures");
    o->setTag("LoadPictures");
    o->add<AsyncLoad>();
    scene.finishBuild();
    benchmark::DoNotOptimize(o->get<AsyncLoad>()->compositionCount());
  }
}
BENCHMARK(BM_AsyncLoad)->Unit(benchmark::kMillisecond);

// Process-like start: open the store on disk, build the game's scene and run
// its first frame, headless.
void BM_StartToFirstMenuFrame(benchmark::State& state) {
  Folder folder;
  const std::string path = (folder.path / "store.db").string();
  {
    auto store = SqliteStore::open(path);
    writeCompositions(*store, static_cast<int>(state.range(0)));
  }
  setLogLevel(LogLevel::Warning);
  for (auto _ : state) {
    RunnerOptions options;
    options.store = path;
    Runner runner(options);
    if (!runner.start(std::cerr)) {
      state.SkipWithError("the game's scene does not start");
      break;
    }
    runner.frame();
  }
}
// With none saved, for what the rest of the start costs.
BENCHMARK(BM_StartToFirstMenuFrame)
    ->Arg(0)
    ->Arg(kCompositions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Placing one composition: a step to the next one with a hundred saved.
void BM_PlaceComposition(benchmark::State& state) {
  MemoryStore store;
  writeCompositions(store, kCompositions);
  HeadlessServices services;
  Scene scene(store);
  scene.setServices(&services.services);
  scene.beginBuild();
  Object* loader = scene.createObject("Pictures");
  loader->setTag("LoadPictures");
  loader->add<AsyncLoad>();
  Object* root = scene.createObject("Gallery");
  auto* g = root->add<Gallery>();
  Object* templates = scene.createObject("Templates", root);
  templates->setActive(false);
  Object* canvas = scene.createObject("Canvas", templates);
  scene.createObject("Picture", canvas)->add<MeshRenderer>()->material =
      std::make_shared<Material>();
  g->CanvObject = canvas;
  for (int i = 0; i < Gallery::kStations; ++i) {
    for (auto* points : {&g->CameraPoint, &g->PicturePoint, &g->FramePoint, &g->DecorPoint}) {
      points->push_back(scene.createObject("Point", root));
    }
  }
  g->CanvasCatalog.push_back(std::make_shared<Texture>(512, 384));
  auto td = root->add<TempDissapear>();
  td->setEnabled(false);
  for (auto* o : {&td->Canv, &td->Buttons, &td->Frames, &td->Decor}) {
    *o = scene.createObject("Ui", root);
  }
  g->TD = td;
  g->Removing = scene.createObject("Removing", root);
  g->Removing->setActive(false);
  scene.finishBuild();
  for (auto _ : state) {
    g->NextPicture();
    state.PauseTiming();
    scene.frame(1.0f / 60);  // the replaced copies go at the end of the frame
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlaceComposition)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
