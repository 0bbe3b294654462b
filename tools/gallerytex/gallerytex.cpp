// pindora-gallerytex OUTDIR: writes the gallery's textures, all made here
// from a few noise functions: five canvases for the pictures (cotton, linen,
// watercolour paper, kraft paper, sky-blue primed canvas), oak floor planks,
// a warm wallpaper, a runner rug and the soft glow of a picture lamp.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "platform/png.h"
#include "platform/texture.h"

namespace {

using pindora::Texture;

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}

uint32_t hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
               static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// In [0, 1).
float rnd(int x, int y, uint32_t seed) {
  return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f;
}

float smooth(float t) {
  return t * t * (3 - 2 * t);
}

// Value noise that tiles with the given period in cells.
float noise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = smooth(x - x0), fy = smooth(y - y0);
  auto at = [&](int i, int j) {
    return rnd(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of value noise over a texture of size w, tiling.
float fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(u * cells, v * cells, cells, seed + o);
    norm += amp;
    amp *= 0.5f;
    cells *= 2;
  }
  return sum / norm;
}

void fill(Texture& t, const std::function<Rgb(int, int, float&)>& f) {
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      float alpha = 1;
      Rgb c = f(x, y, alpha);
      t.setPixel(x, y, {c.r, c.g, c.b, alpha});
    }
  }
}

// Woven threads: warp and weft with a little unevenness in each thread.
float weave(int x, int y, int thread, uint32_t seed) {
  const int tx = x / thread, ty = y / thread;
  const bool over = (tx + ty) % 2 == 0;
  const float fx = (x % thread + 0.5f) / thread, fy = (y % thread + 0.5f) / thread;
  // Each crossing shows the thread on top, round across its width.
  const float across = over ? fx : fy;
  const float shade = 0.55f + 0.45f * std::sin(across * 3.14159f);
  const float thick = 0.9f + 0.2f * rnd(over ? tx : ty, 0, seed + (over ? 1 : 2));
  return shade * thick;
}

Texture cotton() {
  Texture t(512, 384);
  fill(t, [](int x, int y, float&) {
    const float w = weave(x, y, 3, 11);
    const float n = fbm(x / 512.0f, y / 384.0f, 8, 4, 12);
    return scale(Rgb{0.985f, 0.975f, 0.955f}, 0.94f + 0.05f * w + 0.02f * n);
  });
  return t;
}

Texture linen() {
  Texture t(512, 384);
  fill(t, [](int x, int y, float&) {
    const float w = weave(x, y, 4, 21);
    // Slubs: threads that run thicker for a stretch.
    const float slub = noise(x / 40.0f, static_cast<float>(y / 4), 1 << 20, 22);
    const Rgb base{0.90f, 0.84f, 0.73f};
    return scale(base, 0.86f + 0.12f * w + 0.05f * slub);
  });
  return t;
}

Texture watercolourPaper() {
  Texture t(512, 384);
  fill(t, [](int x, int y, float&) {
    const float grain = fbm(x / 512.0f, y / 384.0f, 24, 4, 31);
    const float tooth = rnd(x, y, 32);
    const float bump = std::pow(grain, 1.6f);
    return scale(Rgb{1.0f, 0.97f, 0.91f}, 0.90f + 0.10f * bump + 0.02f * tooth);
  });
  return t;
}

Texture kraft() {
  Texture t(512, 384);
  fill(t, [](int x, int y, float&) {
    const float cloud = fbm(x / 512.0f, y / 384.0f, 6, 4, 41);
    // Short fibres lying mostly along x.
    const float fibre = noise(x / 7.0f, y / 1.2f, 1 << 20, 42);
    Rgb c = mix(Rgb{0.80f, 0.66f, 0.48f}, Rgb{0.86f, 0.73f, 0.55f}, cloud);
    return scale(c, 0.95f + 0.08f * (fibre - 0.5f));
  });
  return t;
}

Texture skyCanvas() {
  Texture t(512, 384);
  fill(t, [](int x, int y, float&) {
    const float w = weave(x, y, 3, 51);
    const float wash = fbm(x / 512.0f, y / 384.0f, 4, 3, 52);
    const Rgb c = mix(Rgb{0.80f, 0.90f, 0.98f}, Rgb{0.90f, 0.95f, 1.0f}, wash);
    return scale(c, 0.93f + 0.07f * w);
  });
  return t;
}

// Honey oak planks running along x, with staggered joints and dark seams.
Texture floorPlanks() {
  Texture t(512, 512);
  const int plank = 64;
  fill(t, [&](int x, int y, float&) {
    const int row = y / plank;
    const int offset = (row * 197) % 512;
    const int px = (x + offset) % 512;
    const int piece = px / 256;
    const float tint = rnd(row, piece, 61);
    const float v = (y % plank) / static_cast<float>(plank);
    const float grain = std::sin((v * 9 + 2.5f * fbm(px / 512.0f, y / 512.0f, 4, 3, 62)) * 6.28f);
    const float fine = fbm(px / 512.0f, y / 512.0f, 32, 2, 63);
    Rgb c = mix(Rgb{0.80f, 0.58f, 0.36f}, Rgb{0.88f, 0.68f, 0.44f}, tint);
    c = scale(c, 0.93f + 0.05f * grain + 0.06f * (fine - 0.5f));
    const bool seam = y % plank < 2 || px % 256 < 2;
    return seam ? scale(c, 0.62f) : c;
  });
  return t;
}

// Soft apricot wallpaper: broad stripes of two tints with a row of small
// flowers in the lighter ones.
Texture wallpaper() {
  Texture t(512, 512);
  fill(t, [](int x, int y, float&) {
    const Rgb light{0.99f, 0.87f, 0.76f}, deep{0.96f, 0.80f, 0.68f};
    const int stripe = x / 64;
    Rgb c = stripe % 2 == 0 ? light : deep;
    // Thin cream line at each stripe edge.
    if (x % 64 < 2) c = Rgb{1.0f, 0.95f, 0.88f};
    if (stripe % 2 == 0) {
      const float cx = stripe * 64 + 32.0f;
      const float cy = (y / 96) * 96 + 48.0f + ((stripe / 2) % 2) * 48.0f;
      const float dx = x - cx, dy = y - (cy >= 512 ? cy - 512 : cy);
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::atan2(dy, dx);
      const float petal = 7.0f + 2.5f * std::cos(5 * a);
      if (r < 2.6f) {
        c = Rgb{0.98f, 0.78f, 0.40f};
      } else if (r < petal) {
        c = mix(c, Rgb{0.95f, 0.66f, 0.60f}, 0.55f);
      }
    }
    const float n = fbm(x / 512.0f, y / 512.0f, 16, 3, 71);
    return scale(c, 0.97f + 0.05f * n);
  });
  return t;
}

// A runner rug: a deep teal field, a cream border and a row of diamonds.
Texture rug() {
  Texture t(1024, 192);
  fill(t, [&](int x, int y, float&) {
    const int w = t.width(), h = t.height();
    const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
    const float pile = 0.92f + 0.08f * rnd(x, y, 81);
    Rgb c{0.16f, 0.47f, 0.50f};
    if (edge < 14) {
      c = Rgb{0.95f, 0.88f, 0.74f};
    } else if (edge < 22) {
      c = Rgb{0.86f, 0.42f, 0.32f};
    } else {
      const float cx = std::fmod(static_cast<float>(x), 96.0f) - 48.0f;
      const float cy = y - h / 2.0f;
      const float d = std::fabs(cx) + std::fabs(cy) * 0.9f;
      if (d < 30 && d > 22) c = Rgb{0.97f, 0.80f, 0.42f};
      if (d < 10) c = Rgb{0.86f, 0.42f, 0.32f};
    }
    return scale(c, pile);
  });
  return t;
}

// A lamp's light on the wall: warm white fading out from the middle.
Texture glow() {
  Texture t(256, 256);
  fill(t, [](int x, int y, float& alpha) {
    const float dx = (x - 127.5f) / 128.0f, dy = (y - 127.5f) / 128.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    alpha = std::pow(std::clamp(1.0f - r, 0.0f, 1.0f), 1.8f);
    return Rgb{1.0f, 0.96f, 0.86f};
  });
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pindora-gallerytex OUTDIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::cerr << "pindora-gallerytex: cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }
  const std::pair<const char*, std::function<Texture()>> textures[] = {
      {"canvas0", cotton}, {"canvas1", linen},     {"canvas2", watercolourPaper},
      {"canvas3", kraft},  {"canvas4", skyCanvas}, {"floor", floorPlanks},
      {"wall", wallpaper}, {"rug", rug},           {"glow", glow},
  };
  for (const auto& [name, make] : textures) {
    const std::string path = (out / (std::string(name) + ".png")).string();
    std::string error;
    if (!pindora::savePng(make(), path, &error)) {
      std::cerr << "pindora-gallerytex: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
