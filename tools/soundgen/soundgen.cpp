// Synthesises the game's sounds into 16-bit mono WAV files:
//   pindora-soundgen OUTPUT_FOLDER
// Every sound is made here from sine waves and noise; nothing is sampled.
// Each note has an attack and a release, and every file starts and ends in
// silence, so nothing clicks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

using Buffer = std::vector<float>;

double noteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void ensure(Buffer& b, size_t n) {
  if (b.size() < n) b.resize(n, 0.0f);
}

// Attack, then an exponential decay (seconds to fall by 1/e), then a short
// release at the end of the note.
double envelope(double t, double length, double attack, double decay) {
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double d = decay > 0 ? std::exp(-std::max(0.0, t - attack) / decay) : 1.0;
  const double release = std::min(0.03, length * 0.3);
  double r = t > length - release ? std::max(0.0, (length - t) / release) : 1.0;
  // Smooth the attack's corner.
  a = a * a * (3 - 2 * a);
  return a * d * r;
}

enum class Shape { Sine, Soft, Bell, Pluck };

// One note added into b at start seconds.
void note(Buffer& b, double start, double length, double hz, double amp, Shape shape,
          double attack = 0.01, double decay = 0) {
  size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
  ensure(b, s0 + n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double ph = kTau * hz * t;
    double v = 0;
    switch (shape) {
      case Shape::Sine:
        v = std::sin(ph);
        break;
      case Shape::Soft:  // a rounded square: odd harmonics that fall fast
        v = std::sin(ph) + std::sin(3 * ph) / 6 + std::sin(5 * ph) / 20;
        v *= 0.8;
        break;
      case Shape::Bell:  // slightly inharmonic partials that die out sooner
        v = std::sin(ph) + 0.5 * std::sin(2.76 * ph) * std::exp(-t * 6) +
            0.25 * std::sin(5.4 * ph) * std::exp(-t * 12);
        v *= 0.6;
        break;
      case Shape::Pluck:
        v = std::sin(ph) + 0.35 * std::sin(2 * ph) * std::exp(-t * 8) +
            0.15 * std::sin(3 * ph) * std::exp(-t * 14);
        v *= 0.7;
        break;
    }
    b[s0 + i] += static_cast<float>(amp * v * envelope(t, length, attack, decay));
  }
}

// A small room: a few feedback delays mixed under the dry sound.
void room(Buffer& b, double wet) {
  ensure(b, b.size() + kRate / 2);
  Buffer out = b;
  const int delays[] = {1327, 1693, 2111, 2467};
  for (int d : delays) {
    Buffer line(b.size(), 0.0f);
    for (size_t i = d; i < b.size(); ++i) line[i] = b[i - d] + 0.45f * line[i - d];
    for (size_t i = 0; i < b.size(); ++i) out[i] += static_cast<float>(wet / 4) * line[i];
  }
  b.swap(out);
}

// Peak to the given level, a fade at both ends, and silence trimmed after.
void finish(Buffer& b, float peak) {
  size_t end = b.size();
  while (end > 0 && std::fabs(b[end - 1]) < 1e-4f) --end;
  b.resize(std::min(b.size(), end + kRate / 50));
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  if (m > 0) {
    for (float& v : b) v *= peak / m;
  }
  size_t fade = std::min<size_t>(b.size() / 4, kRate / 100);
  for (size_t i = 0; i < fade; ++i) {
    float k = static_cast<float>(i) / fade;
    b[b.size() - 1 - i] *= k;
  }
  if (!b.empty()) b.front() = 0, b.back() = 0;
}

Buffer paper() {
  // Crumpled paper: bursts of band-limited noise with grainy crackle.
  Buffer b(static_cast<size_t>(0.42 * kRate), 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  float lp = 0, lp2 = 0, hp = 0;
  const double bursts[][3] = {{0.0, 0.12, 1.0}, {0.1, 0.14, 0.7}, {0.22, 0.16, 0.85}};
  for (size_t i = 0; i < b.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = 0;
    for (auto& [s, len, a] : bursts) {
      if (t >= s && t < s + len) env += a * std::sin(kTau / 2 * (t - s) / len);
    }
    float x = u(rng);
    if (u(rng) > 0.985f) x *= 4;  // crackle
    lp += 0.35f * (x - lp);
    lp2 += 0.35f * (lp - lp2);
    float band = lp2 - hp;
    hp += 0.04f * (lp2 - hp);
    b[i] = static_cast<float>(band * env);
  }
  finish(b, 0.6f);
  return b;
}

Buffer click() {
  Buffer b;
  note(b, 0, 0.07, 1480, 0.9, Shape::Sine, 0.001, 0.012);
  note(b, 0, 0.05, 2960, 0.35, Shape::Sine, 0.001, 0.006);
  note(b, 0, 0.08, 740, 0.3, Shape::Sine, 0.002, 0.02);
  finish(b, 0.7f);
  return b;
}

Buffer unlock() {
  // A rising major arpeggio of bells, the last one held.
  Buffer b;
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    double len = i == 3 ? 1.1 : 0.5;
    note(b, i * 0.09, len, noteHz(notes[i]), 0.5, Shape::Bell, 0.004, i == 3 ? 0.45 : 0.2);
  }
  note(b, 0.27, 1.0, noteHz(91), 0.12, Shape::Sine, 0.01, 0.3);
  room(b, 0.35);
  finish(b, 0.75f);
  return b;
}

Buffer diamond() {
  // A bright ping with a shimmer a fifth above.
  Buffer b;
  note(b, 0, 0.7, noteHz(88), 0.6, Shape::Bell, 0.002, 0.18);
  note(b, 0.045, 0.6, noteHz(95), 0.35, Shape::Bell, 0.002, 0.14);
  note(b, 0.0, 0.25, noteHz(100), 0.08, Shape::Sine, 0.002, 0.05);
  room(b, 0.3);
  finish(b, 0.7f);
  return b;
}

struct Step {
  int midi;  // 0: rest
  double beats;
};

// A melody over a bass line and soft chords, one bar per chord.
Buffer tune(const std::vector<Step>& melody, const std::vector<std::vector<int>>& chords,
            double bpm, Shape lead) {
  Buffer b;
  double beat = 60.0 / bpm, t = 0;
  for (const Step& s : melody) {
    if (s.midi) note(b, t, s.beats * beat * 0.95, noteHz(s.midi), 0.32, lead, 0.012, 0.5);
    t += s.beats * beat;
  }
  for (size_t bar = 0; bar < chords.size(); ++bar) {
    const auto& c = chords[bar];
    double start = bar * 4 * beat;
    // Bass on beats one and three, the chord as a soft pad.
    note(b, start, 1.9 * beat, noteHz(c[0] - 12), 0.3, Shape::Pluck, 0.01, 0.4);
    note(b, start + 2 * beat, 1.9 * beat, noteHz(c[0] - 12 + 7), 0.22, Shape::Pluck, 0.01, 0.4);
    for (size_t k = 1; k < c.size(); ++k) {
      note(b, start, 3.9 * beat, noteHz(c[k]), 0.07, Shape::Sine, 0.08, 0);
    }
  }
  room(b, 0.25);
  finish(b, 0.7f);
  return b;
}

Buffer tune1() {
  // Bright and bouncy, in C major.
  std::vector<Step> m = {{72, 1},   {76, 0.5}, {79, 0.5}, {81, 1}, {79, 1}, {77, 1},   {76, 0.5},
                         {74, 0.5}, {72, 1},   {74, 1},   {76, 1}, {79, 1}, {77, 1.5}, {76, 0.5},
                         {74, 1},   {71, 1},   {72, 1},   {76, 1}, {79, 2}, {81, 1},   {79, 0.5},
                         {77, 0.5}, {76, 1},   {74, 1},   {72, 3}, {0, 1}};
  std::vector<std::vector<int>> c = {{60, 64, 67}, {53, 65, 69}, {55, 67, 71}, {60, 64, 67},
                                     {57, 64, 69}, {53, 65, 69}, {55, 67, 71}, {60, 64, 67}};
  return tune(m, c, 124, Shape::Soft);
}

Buffer tune2() {
  // Calmer, a lilting line in G major.
  std::vector<Step> m = {{67, 1.5}, {71, 0.5}, {74, 1}, {71, 1}, {72, 1.5}, {76, 0.5}, {74, 2},
                         {71, 1},   {69, 1},   {67, 1}, {69, 1}, {71, 1.5}, {69, 0.5}, {67, 2},
                         {74, 1.5}, {76, 0.5}, {78, 1}, {79, 1}, {76, 1},   {74, 1},   {71, 2},
                         {72, 1},   {69, 1},   {67, 2}, {0, 2}};
  std::vector<std::vector<int>> c = {{55, 62, 67}, {60, 64, 67}, {55, 62, 67}, {50, 62, 66},
                                     {52, 64, 67}, {48, 64, 67}, {50, 62, 66}, {55, 62, 67}};
  return tune(m, c, 104, Shape::Pluck);
}

Buffer victory() {
  // A fanfare: quick triplet run up, then a held major chord with a sparkle.
  Buffer b;
  const int run[] = {67, 72, 76, 79, 84};
  for (int i = 0; i < 5; ++i) {
    note(b, i * 0.11, 0.3, noteHz(run[i]), 0.4, Shape::Soft, 0.006, 0.25);
  }
  double t = 0.6;
  for (int m : {72, 76, 79, 84}) note(b, t, 1.6, noteHz(m), 0.22, Shape::Soft, 0.02, 0.9);
  note(b, t, 1.6, noteHz(48), 0.35, Shape::Pluck, 0.01, 0.7);
  for (int i = 0; i < 6; ++i) {
    note(b, t + 0.1 + i * 0.12, 0.4, noteHz(96 + (i % 3) * 4), 0.1, Shape::Bell, 0.003, 0.12);
  }
  room(b, 0.35);
  finish(b, 0.75f);
  return b;
}

bool writeWav(const std::string& path, const Buffer& b) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float v : b) {
    u16(static_cast<uint16_t>(
        static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pindora-soundgen OUTPUT_FOLDER\n";
    return 2;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(argv[1], ec);
  const std::pair<const char*, std::function<Buffer()>> sounds[] = {
      {"paper", paper}, {"click", click}, {"unlock", unlock},   {"diamond", diamond},
      {"tune1", tune1}, {"tune2", tune2}, {"victory", victory},
  };
  for (auto& [name, make] : sounds) {
    std::string path = (fs::path(argv[1]) / (std::string(name) + ".wav")).string();
    if (!writeWav(path, make())) {
      std::cerr << "pindora-soundgen: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
