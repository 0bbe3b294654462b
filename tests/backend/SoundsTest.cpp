// The synthesised sounds as the build leaves them: playable WAV files of a
// sensible length that start and end in silence and never clip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Walks the chunks and keeps only fmt and data. It returns true even when either is absent: rate
// stays 0 or samples stays empty, and the caller's checks catch that.
bool readWav(const std::string& path, Wav& w, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> d((std::istreambuf_iterator<char>(in)), {});
  // 44 bytes is a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data header. A file that
  // can't be opened reads as empty and fails here too.
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
    error = "not a WAV file";
    return false;
  }
  auto u16 = [&](size_t at) {
    // char may be signed, so bytes go through uint8_t first; 0x44 0xAC then gives 0xAC44, 44100,
    // with no sign bits smeared over it.
    return static_cast<int>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  for (size_t at = 12; at + 8 <= d.size();) {
    uint32_t size = u32(at + 4);
    if (!std::memcmp(d.data() + at, "fmt ", 4)) {
      if (u16(at + 8) != 1) return (error = "not PCM"), false;
      w.channels = u16(at + 10);
      w.rate = static_cast<int>(u32(at + 12));
      w.bits = u16(at + 22);
    } else if (!std::memcmp(d.data() + at, "data", 4)) {
      if (at + 8 + size > d.size()) return (error = "data chunk runs past the end"), false;
      w.samples.resize(size / 2);
      std::memcpy(w.samples.data(), d.data() + at + 8, size / 2 * 2);
    }
    // Chunks are padded to an even length that size leaves out: a 5-byte chunk advances 8 + 5 + 1
    // = 14.
    at += 8 + size + (size & 1);
  }
  return true;
}

TEST(Sounds, EverySoundIsCleanAndOfItsLength) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"click", 0.03, 0.3},  {"paper", 0.2, 1.0}, {"diamond", 0.3, 1.5}, {"unlock", 0.6, 2.5},
      {"victory", 1.5, 5.0}, {"tune1", 6, 30},    {"tune2", 6, 30},
  };
  for (const Case& c : cases) {
    std::string path = std::string(BACKEND_SOUND_DIR) + "/" + c.name + ".wav";
    Wav w;
    std::string error;
    ASSERT_TRUE(readWav(path, w, error)) << path << ": " << error;
    EXPECT_EQ(w.rate, 44100) << c.name;
    EXPECT_EQ(w.channels, 1) << c.name;
    EXPECT_EQ(w.bits, 16) << c.name;
    double seconds = static_cast<double>(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, c.minSeconds) << c.name;
    EXPECT_LE(seconds, c.maxSeconds) << c.name;
    // ASSERT rather than EXPECT, as the mean below divides by the count and front() needs a
    // sample.
    ASSERT_FALSE(w.samples.empty());
    int peak = 0;
    double energy = 0;
    for (int16_t s : w.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_LT(peak, 32000) << c.name << " clips";
    EXPECT_GT(std::sqrt(energy / w.samples.size()), 800) << c.name << " is near silent";
    // Starts and ends at rest: no click when it starts or is cut off.
    EXPECT_LT(std::abs(w.samples.front()), 50) << c.name;
    EXPECT_LT(std::abs(w.samples.back()), 50) << c.name;
    // The last sample but one gets a looser limit, so the sound has to fade down and can't just
    // end on a single zero.
    EXPECT_LT(std::abs(w.samples[w.samples.size() - 2]), 300) << c.name;
  }
}

}  // namespace
