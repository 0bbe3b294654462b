#include "canvas/Strokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pindora::strokes {

namespace {

using Bytes = std::array<uint8_t, 4>;

// Texture::setPixel's rounding (clamp, then nearest of 256 steps, halves
// away from zero), inline: the line's write-back quantises whole blocks.
inline uint8_t byteOf(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(static_cast<double>(v * 255.0f) + 0.5);
}

Bytes quantise(const Colour& c) {
  return {byteOf(c.r), byteOf(c.g), byteOf(c.b), byteOf(c.a)};
}

bool inside(const Texture& t, int x, int y) {
  return x >= 0 && y >= 0 && x < t.width() && y < t.height();
}

uint8_t* pixel(Texture& t, int x, int y) {
  return t.data() + (static_cast<size_t>(y) * t.width() + x) * t.channels();
}

// An RGB texture reads its alpha as 1.
uint8_t alphaOf(const Texture& t, const uint8_t* p) {
  return t.channels() == 4 ? p[3] : 255;
}

void put(const Texture& t, uint8_t* p, const Bytes& b) {
  if (t.channels() == 4) {
    std::memcpy(p, b.data(), 4);
  } else {
    std::memcpy(p, b.data(), 3);
  }
}

// A stretch of a row, in columns, where a pixel test may change its answer.
struct Zone {
  int lo, hi;
};

// Adds the columns around x where a linear quantity crosses a bound. margin
// covers the float error of the pixel test near the crossing; a crossing
// that is not a finite number changes nothing within the row.
void addZone(std::vector<Zone>& zones, double x, double margin, int c0, int c1) {
  const double lo = x - margin, hi = x + margin;
  // Also false for values that are not numbers.
  if (!(hi >= c0 && lo <= c1)) return;
  // Rounded outward by truncation: one column more than needed at worst.
  const int l = lo <= c0 ? c0 : static_cast<int>(lo) - 1;
  const int h = hi >= c1 ? c1 : static_cast<int>(hi) + 1;
  zones.push_back({std::max(l, c0), std::min(h, c1)});
}

// Walks columns c0..c1 of a row. Inside the zones every pixel is tested;
// between them the test cannot change its answer, so one pixel decides the
// whole stretch. The answers are those of testing every pixel.
template <class Test, class Paint>
void scanRow(int c0, int c1, std::vector<Zone>& zones, Test&& test, Paint&& paint) {
  std::sort(zones.begin(), zones.end(), [](Zone a, Zone b) { return a.lo < b.lo; });
  size_t z = 0;
  int c = c0;
  while (c <= c1) {
    while (z < zones.size() && zones[z].hi < c) ++z;
    if (z < zones.size() && zones[z].lo <= c) {
      int end = std::min(zones[z].hi, c1);
      // Overlapping zones extend the tested stretch.
      while (z + 1 < zones.size() && zones[z + 1].lo <= end + 1) {
        ++z;
        end = std::min(std::max(end, zones[z].hi), c1);
      }
      for (; c <= end; ++c) {
        if (test(c)) paint(c);
      }
    } else {
      const int end = z < zones.size() ? std::min(zones[z].lo - 1, c1) : c1;
      if (test(c)) {
        for (int k = c; k <= end; ++k) paint(k);
      }
      c = end + 1;
    }
  }
}

int signOf(float v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

void markAndUpload(Texture& t, const Rect& r) {
  Rect c = r.intersected({0, 0, t.width(), t.height()});
  if (!c.empty()) t.markChanged(c);
  t.upload();
}

void mark(Texture& t, const Rect& r) {
  Rect c = r.intersected({0, 0, t.width(), t.height()});
  if (!c.empty()) t.markChanged(c);
}

// The painting of a line or band: a buffer block whose covered pixels go into
// the mask copy and the others into the picture, then the whole block of the
// stencil rewritten from the mask copy. Painting in place gives the same
// pixels as buffering, since unpainted buffer pixels are refilled from the
// picture anyway.
class BlockPainter {
 public:
  BlockPainter(const Target& t, bool St, int x0, int y0, int W, int Ht)
      : pic_(*t.picture), St_(St), x0_(x0), y0_(y0), W_(W), Ht_(Ht) {
    if (St && t.stencil && t.mask) {
      st_ = t.stencil;
      mask_ = t.mask;
    }
  }

  // Block pixel (c, r) takes colour clr, quantised as q.
  void paint(int c, int r, const Colour& clr, const Bytes& q) {
    int x = x0_ + c, y = y0_ + r;
    if (St_) {
      if (Colour* m = maskAt(x, y); m && m->a > 0.5f) {
        *m = clr;
        return;
      }
    }
    // A painted buffer pixel of alpha exactly 0 is refilled from the picture.
    if (clr.a != 0 && inside(pic_, x, y)) put(pic_, pixel(pic_, x, y), q);
  }

  // Writes the stencil block back from the mask copy and uploads.
  void finish() {
    Rect block{x0_, y0_, W_, Ht_};
    if (St_ && st_) {
      Rect r = block.intersected({0, 0, pic_.width(), pic_.height()})
                   .intersected({0, 0, st_->width(), st_->height()});
      for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
          if (Colour* m = maskAt(x, y)) put(*st_, pixel(*st_, x, y), quantise(*m));
        }
      }
      markAndUpload(*st_, r);
    }
    markAndUpload(pic_, block);
  }

 private:
  Colour* maskAt(int x, int y) {
    if (!mask_ || !inside(*st_, x, y)) return nullptr;
    size_t i = static_cast<size_t>(y) * st_->width() + x;
    return i < mask_->size() ? &(*mask_)[i] : nullptr;
  }

  Texture& pic_;
  Texture* st_ = nullptr;
  std::vector<Colour>* mask_ = nullptr;
  bool St_;
  int x0_, y0_, W_, Ht_;
};

// Where a ribbon piece or butterfly pixel goes: onto the card where the
// stencil's alpha is 0.5 or more, else onto the picture.
class RibbonPainter {
 public:
  RibbonPainter(const Target& t, std::span<const Colour> clr) : pic_(*t.picture), st_(t.stencil) {
    table_.reserve(clr.size());
    for (const Colour& c : clr) table_.push_back(quantise(c));
  }
  bool hasTable() const { return !table_.empty(); }
  // The table entry at fraction t, as getColor picks it.
  const Bytes& entry(float t) const {
    int i = truncToInt(static_cast<float>(table_.size() - 1) * t);
    return table_[std::clamp(i, 0, static_cast<int>(table_.size()) - 1)];
  }
  void paint(int x, int y, const Bytes& b) {
    if (st_ && inside(*st_, x, y)) {
      uint8_t* s = pixel(*st_, x, y);
      if (alphaOf(*st_, s) >= kCovered) {
        put(*st_, s, b);
        return;
      }
    }
    put(pic_, pixel(pic_, x, y), b);
  }
  void finish(const Rect& r) {
    markAndUpload(pic_, r);
    if (st_) markAndUpload(*st_, r);
  }

 private:
  // The smallest stored alpha that reads as 0.5 or more (128 / 255).
  static constexpr uint8_t kCovered = 128;
  Texture& pic_;
  Texture* st_;
  std::vector<Bytes> table_;
};

}  // namespace

int truncToInt(float v) {
  constexpr float kLimit = 16777216.0f;
  if (!(v == v)) return 0;
  if (v > kLimit) return static_cast<int>(kLimit);
  if (v < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(v);
}

void drawCircle(const Target& t, int R, Vec2 center, const Colour& clr, bool St) {
  Texture& pic = *t.picture;
  Texture* st = St ? t.stencil : nullptr;
  const int cx = truncToInt(center.x), cy = truncToInt(center.y);
  const Bytes q = quantise(clr);
  const Rect area{cx - R, cy - R, 2 * R + 1, 2 * R + 1};
  const Rect r = area.intersected({0, 0, pic.width(), pic.height()});
  for (int i = r.x; i < r.x + r.width; ++i) {
    for (int j = r.y; j < r.y + r.height; ++j) {
      float dx = i - center.x, dy = j - center.y;
      if (std::sqrt(dx * dx + dy * dy) > R) continue;
      uint8_t* p = pixel(pic, i, j);
      if (alphaOf(pic, p) == 0) continue;
      if (st && inside(*st, i, j)) {
        uint8_t* s = pixel(*st, i, j);
        if (alphaOf(*st, s) != 0) {
          put(*st, s, q);
          continue;
        }
      }
      put(pic, p, q);
    }
  }
  // The card's copy changes now but shows only with its next upload.
  if (st) mark(*st, area);
  markAndUpload(pic, area);
}

void drawLine(const Target& t, int R, IVec2 S, IVec2 E, const Colour& clr, bool St) {
  Texture& pic = *t.picture;
  const int minX = std::min(S.x, E.x), maxX = std::max(S.x, E.x);
  const int minY = std::min(S.y, E.y), maxY = std::max(S.y, E.y);
  const int x0 = minX - R, y0 = minY - R;
  const int W = maxX - minX + 2 * R, Ht = maxY - minY + 2 * R;
  const bool rises = (S.x == minX && S.y == minY) || (E.x == minX && E.y == minY);
  const Bytes q = quantise(clr);
  BlockPainter painter(t, St, x0, y0, W, Ht);

  // Offsets of one disc per row: dx from -R to R - 1 with dx^2 + dy^2 < R^2.
  std::vector<std::pair<int, int>> span;  // (dy, first dx), last dx = -first
  for (int dy = -R; dy < R; ++dy) {
    int dx = -R;
    while (dx < R && dx * dx + dy * dy >= R * R) ++dx;
    if (dx < R) span.push_back({dy, dx});
  }
  const Rect picRect{0, 0, pic.width(), pic.height()};
  auto disc = [&](int cc, int cr) {
    // Far off the picture (a hit on a distant collider) nothing can land.
    int left = rises ? x0 + cc - R : x0 + W - cc - R + 1;
    if (Rect{left, y0 + cr - R, 2 * R, 2 * R}.intersected(picRect).empty()) return;
    for (auto [dy, first] : span) {
      for (int dx = first; dx <= -first && dx < R; ++dx) {
        int c = cc + dx;
        painter.paint(rises ? c : W - c, cr + dy, clr, q);
      }
    }
  };
  if (W > Ht) {
    const int64_t steps = W - 2 * R, rise = Ht - 2 * R;
    for (int64_t k = 0; k < steps; ++k)
      disc(R + static_cast<int>(k), R + static_cast<int>(k * rise / steps));
  } else {
    const int64_t steps = Ht - 2 * R, run = W - 2 * R;
    for (int64_t k = 0; k < steps; ++k)
      disc(R + static_cast<int>(k * run / steps), R + static_cast<int>(k));
  }
  painter.finish();
}

std::vector<Colour> getGradient(std::span<const Colour> clr, int Length) {
  std::vector<Colour> out;
  if (clr.size() == 1) {
    out.push_back(clr[0]);
  } else if (clr.size() == 2) {
    out.resize(std::max(0, Length));
    for (int i = 0; i < Length; ++i) {
      out[i] = blend(clr[0], clr[1], static_cast<float>(i) / Length);
    }
  } else if (clr.size() == 3) {
    const int h = Length / 2;
    out.resize(std::max(0, 2 * h));
    for (int i = 0; i < h; ++i) {
      out[i] = blend(clr[0], clr[1], static_cast<float>(i) / h);
      out[h + i] = blend(clr[1], clr[2], static_cast<float>(i) / h);
    }
  }
  return out;
}

Colour getColor(std::span<const Colour> gradient, float t) {
  if (gradient.empty()) return Colour{};
  int i = truncToInt(static_cast<float>(gradient.size() - 1) * t);
  return gradient[std::clamp(i, 0, static_cast<int>(gradient.size()) - 1)];
}

void drawGradient(const Target& t, int R, IVec2 S, IVec2 E, std::span<const Colour> clr,
                  bool Horizontal, bool St) {
  const int m = static_cast<int>(clr.size());
  const int n = 2 * R - 1;
  if (m == 0 || n <= 0) return;
  std::vector<Colour> table(n);
  std::vector<Bytes> bytes(n);
  for (int i = 0; i < n; ++i) {
    float e = static_cast<float>(i) / n * (m - 1);
    float lo = std::floor(e);
    table[i] = blend(clr[static_cast<int>(lo)], clr[static_cast<int>(std::ceil(e))], e - lo);
    bytes[i] = quantise(table[i]);
  }
  const int minX = std::min(S.x, E.x), maxX = std::max(S.x, E.x);
  const int minY = std::min(S.y, E.y), maxY = std::max(S.y, E.y);
  int x0, y0, W, Ht;
  if (Horizontal) {
    x0 = minX - R, y0 = minY, W = maxX - minX + 2 * R, Ht = maxY - minY;
  } else {
    x0 = minX, y0 = minY - R, W = maxX - minX, Ht = maxY - minY + 2 * R;
  }
  if (W <= 0 || Ht <= 0) return;
  const bool rises = (S.x == minX && S.y == minY) || (E.x == minX && E.y == minY);
  BlockPainter painter(t, St, x0, y0, W, Ht);
  if (Horizontal) {
    for (int r = 0; r < Ht; ++r) {
      int L = static_cast<int>(static_cast<int64_t>(r) * (W - 2 * R) / Ht);
      int first = rises ? L : W + 1 - 2 * R - L;
      for (int k = 0; k < n; ++k) painter.paint(first + k, r, table[k], bytes[k]);
    }
  } else {
    for (int c = 0; c < W; ++c) {
      int L = static_cast<int>(static_cast<int64_t>(c) * (Ht - 2 * R) / W);
      int col = rises ? c : W - 1 - c;
      for (int k = 0; k < n; ++k) painter.paint(col, L + k, table[k], bytes[k]);
    }
  }
  painter.finish();
}

void drawRainbow(const Target& t, IVec2 S, IVec2 EndPoint, Vec2 Dir, int R,
                 std::span<const Colour> clr) {
  Texture& pic = *t.picture;
  const int w = pic.width(), h = pic.height();
  const Vec2 n = glm::normalize(Dir);
  // Pushed one pixel on along the direction, so that pieces overlap.
  const IVec2 E{EndPoint.x + signOf(n.x), EndPoint.y + signOf(n.y)};
  const int hx = truncToInt(std::fabs(n.y) * R), hy = truncToInt(std::fabs(n.x) * R);
  const int minX = std::max(0, std::min(S.x, E.x) - hx - 1);
  const int minY = std::max(0, std::min(S.y, E.y) - hy - 1);
  const int maxX = std::min(w - 1, std::max(S.x, E.x) + hx + 1);
  const int maxY = std::min(h - 1, std::max(S.y, E.y) + hy + 1);
  if (maxX < minX || maxY < minY) return;
  const Rect block{minX, minY, maxX - minX, maxY - minY};

  const Vec2 seg(static_cast<float>(E.x - S.x), static_cast<float>(E.y - S.y));
  const Vec2 u = glm::normalize(seg);
  const float c = glm::dot(n, u);
  // Rounding can put c a hair above 1 for a straight stroke; that must not
  // turn the shear into a value that is not a number.
  const float s = std::sqrt(std::max(0.0f, 1 - c * c));
  const float L = glm::length(seg);
  const float K = static_cast<float>(signOf(n.y * u.x - n.x * u.y));
  const float shear = (s / c) * K;
  const float reach = c * L;
  const float twoR = static_cast<float>(2 * R);
  const float P0x = E.x - n.y * R, P0y = E.y + n.x * R;
  RibbonPainter painter(t, clr);
  // With c 0, negative or not a number no pixel passes the tests below.
  if (c > 0 && painter.hasTable()) {
    // a and b are linear along a row: a = A0 - X n.x, b = B0 + X (n.y - shear n.x).
    const double nx = n.x, ny = n.y, sh = shear;
    const double bSlope = ny - sh * nx;
    // Float error of a and b at these magnitudes, with a wide safety factor.
    const double scale = 1 + std::fabs(P0x) + std::fabs(P0y) + w + h + twoR;
    const double errA = 1e-5 * scale, errB = 1e-5 * scale * (1 + std::fabs(sh));
    std::vector<Zone> zones;
    const int c0 = block.x, c1 = block.x + block.width - 1;
    for (int y = block.y; y < block.y + block.height; ++y) {
      const float Y = y - P0y;
      const double a0 = -static_cast<double>(Y) * ny;  // a at X = 0
      const double b0 = -static_cast<double>(Y) * (nx + sh * ny);
      zones.clear();
      for (double bound : {0.0, static_cast<double>(reach)}) {
        if (std::fabs(nx) > 1e-9)
          addZone(zones, P0x + (a0 - bound) / nx, 2 + errA / std::fabs(nx), c0, c1);
      }
      for (double bound : {0.0, static_cast<double>(twoR)}) {
        if (std::fabs(bSlope) > 1e-9)
          addZone(zones, P0x + (bound - b0) / bSlope, 2 + errB / std::fabs(bSlope), c0, c1);
      }
      float b = 0;
      auto test = [&](int x) {
        const float X = x - P0x;
        const float a = -X * n.x - Y * n.y;
        if (!(a >= 0 && a <= reach)) return false;
        b = X * n.y - Y * n.x + shear * a;
        return b >= 0 && b <= twoR;
      };
      auto paint = [&](int x) {
        const float X = x - P0x;
        const float a = -X * n.x - Y * n.y;
        const float bx = X * n.y - Y * n.x + shear * a;
        painter.paint(x, y, painter.entry(bx / twoR));
      };
      scanRow(c0, c1, zones, test, paint);
    }
  }
  painter.finish(block);
}

void drawButterfly(const Target& t, IVec2 P, Vec2 d1, Vec2 d2, int R, std::span<const Colour> clr) {
  Texture& pic = *t.picture;
  const int w = pic.width(), h = pic.height();
  const int maxX = std::min(w - 1, P.x + R), maxY = std::min(h - 1, P.y + R);
  const int minX = std::max(0, P.x - R), minY = std::max(0, P.y - R);
  if (maxX < minX || maxY < minY) return;
  const Rect block{minX, minY, maxX - minX, maxY - minY};
  const int W = block.width, Ht = block.height;
  const int px = P.x - minX, py = P.y - minY;
  const float fpx = static_cast<float>(px), fpy = static_cast<float>(py);

  // The cross-section lines through P as y = slope * x + intercept.
  const float e = -d1.x / d1.y, f = fpy - e * fpx;
  const float g = -d2.x / d2.y, hh = fpy - g * fpx;
  const float q = static_cast<float>(px / 2);
  const bool rowWise = d1.y * d2.y > 0 && (e * q + f - fpy) * (g * q + hh - fpy) < 0;
  const bool colWise = !rowWise && d1.x * d2.x > 0;
  const float twoR = static_cast<float>(2 * R), fR = static_cast<float>(R);
  RibbonPainter painter(t, clr);
  if ((rowWise || colWise) && painter.hasTable()) {
    const float flip = rowWise ? (d2.y <= 0 ? -1.0f : 1.0f) : (d2.x < 0 ? -1.0f : 1.0f);
    std::vector<Zone> zones;
    for (int r = 0; r < Ht; ++r) {
      const int dy = r - py;
      // The candidates of this row: distance below R. For integer squares
      // below 2^24 the float square root keeps that order exactly.
      const int rest = R * R - dy * dy;
      if (rest <= 0) continue;
      int half = static_cast<int>(std::sqrt(static_cast<double>(rest)));
      while (half * half >= rest) --half;
      while ((half + 1) * (half + 1) < rest) ++half;
      const int c0 = std::max(0, px - half), c1 = std::min(W - 1, px + half);
      const float fr = static_cast<float>(r);
      zones.clear();
      // The two cross-section lines meet this row near these columns; the
      // side of P changes the sign at px.
      const double x1 = (static_cast<double>(fr) - f) / e, x2 = (static_cast<double>(fr) - hh) / g;
      const double m1 = 3 + 1e-5 * (std::fabs(fr) + std::fabs(f) + std::fabs(e) * W) / std::fabs(e);
      const double m2 =
          3 + 1e-5 * (std::fabs(fr) + std::fabs(hh) + std::fabs(g) * W) / std::fabs(g);
      addZone(zones, x1, m1, c0, c1);
      addZone(zones, x2, m2, c0, c1);
      addZone(zones, px, 1, c0, c1);
      auto test = [&](int c) {
        const float fc = static_cast<float>(c);
        if (rowWise) return (fr - e * fc - f) * (fr - g * fc - hh) <= 0;
        return (fc - (fr - f) / e) * (fc - (fr - hh) / g) <= 0;
      };
      auto paint = [&](int c) {
        const float side = rowWise ? (c < px ? -1.0f : 1.0f) : (r < py ? 1.0f : -1.0f);
        const int dx = c - px;
        const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        painter.paint(minX + c, minY + r, painter.entry((side * flip * dist + fR) / twoR));
      };
      scanRow(c0, c1, zones, test, paint);
    }
  }
  painter.finish(block);
}

}  // namespace pindora::strokes
