// Texture block access against memcpy (issue 2): a 200 x 200 block read and
// written back with Texture::getPixels / setPixels, beside memcpy of the same
// data in the same run, on a 512 x 384 picture. The ratio is printed at the end:
//   - "texture bytes": the block's own bytes (200 rows of 200 pixels) copied
//     out and back in, row by row: the floor for any block access;
//   - "colour floats": 640 KB (200 x 200 colours of four floats) copied out
//     and back in: what the block access moves on its colour side.
// The stroke code's hot path is held to these floors (platform-notes.md:
// memcpy of 640 KB in cache is about 23 us here).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/texture.h"

#include "BenchRecorder.h"

namespace {

using pindora::Colour;
using pindora::Texture;
using pindora::TextureFormat;

constexpr int kWidth = 512, kHeight = 384;
constexpr int kBlock = 200;
constexpr int kX = 150, kY = 90;

Texture picture(TextureFormat format) {
  Texture t(kWidth, kHeight, format);
  for (size_t i = 0; i < t.byteSize(); ++i) t.data()[i] = static_cast<uint8_t>(i * 31 + 7);
  return t;
}

template <TextureFormat F>
void BM_BlockReadWrite(benchmark::State& state) {
  Texture t = picture(F);
  std::vector<Colour> block(kBlock * kBlock);
  for (auto _ : state) {
    t.getPixels(kX, kY, kBlock, kBlock, block);
    benchmark::ClobberMemory();
    t.setPixels(kX, kY, kBlock, kBlock, block);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlock * kBlock * t.channels() * 2);
}

template <TextureFormat F>
void BM_MemcpyTextureBytes(benchmark::State& state) {
  Texture t = picture(F);
  const size_t rowBytes = static_cast<size_t>(kBlock) * t.channels();
  const size_t stride = static_cast<size_t>(kWidth) * t.channels();
  std::vector<uint8_t> out(rowBytes * kBlock);
  uint8_t* base = t.data() + (static_cast<size_t>(kY) * kWidth + kX) * t.channels();
  for (auto _ : state) {
    for (int r = 0; r < kBlock; ++r)
      std::memcpy(out.data() + r * rowBytes, base + r * stride, rowBytes);
    benchmark::ClobberMemory();
    for (int r = 0; r < kBlock; ++r)
      std::memcpy(base + r * stride, out.data() + r * rowBytes, rowBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBlock * kBlock * t.channels() * 2);
}

void BM_MemcpyColourFloats(benchmark::State& state) {
  std::vector<Colour> a(kBlock * kBlock, Colour::gray()), b(kBlock * kBlock);
  const size_t bytes = a.size() * sizeof(Colour);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(a.data(), b.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * 2);
}

BENCHMARK(BM_BlockReadWrite<TextureFormat::RGBA8>)->Name("BlockReadWrite/RGBA8");
BENCHMARK(BM_BlockReadWrite<TextureFormat::RGB8>)->Name("BlockReadWrite/RGB8");
BENCHMARK(BM_MemcpyTextureBytes<TextureFormat::RGBA8>)->Name("MemcpyTextureBytes/RGBA8");
BENCHMARK(BM_MemcpyTextureBytes<TextureFormat::RGB8>)->Name("MemcpyTextureBytes/RGB8");
BENCHMARK(BM_MemcpyColourFloats)->Name("MemcpyColourFloats");

void printRatios(const BenchRecorder& recorder) {
  auto ns = [&](const std::string& k) { return recorder.ns(k); };
  std::printf("\n200 x 200 block read + write against memcpy, same run\n");
  for (const char* f : {"RGBA8", "RGB8"}) {
    double block = ns(std::string("BlockReadWrite/") + f);
    double bytes = ns(std::string("MemcpyTextureBytes/") + f);
    double floats = ns("MemcpyColourFloats");
    if (block <= 0 || bytes <= 0 || floats <= 0) continue;
    std::printf(
        "  %-5s block %8.1f us; memcpy of the texture bytes %6.1f us (ratio %5.1f x); "
        "memcpy of the colour floats %6.1f us (ratio %4.1f x)\n",
        f, block / 1e3, bytes / 1e3, block / bytes, floats / 1e3, block / floats);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runAndPrintRatios(argc, argv, printRatios);
}
