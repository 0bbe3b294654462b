#include "canvas/Strokes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// A lambda called from several places of a hot loop, put in place: a call
// there cost as much as the work it did.
#if defined(__GNUC__)
#define PINDORA_IN_PLACE __attribute__((always_inline))
#else
#define PINDORA_IN_PLACE
#endif

namespace pindora::strokes {

namespace {

using Bytes = std::array<uint8_t, 4>;

// Texture::setPixel's rounding (clamp, then nearest of 256 steps), inline and
// without branches: the line's write-back quantises whole blocks. The
// product is taken in double, where it is exact: in float a value just under
// a halfway point can come out as the half and round up.
inline uint8_t byteOf(float v) {
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // 0 for NaN too
  const double p = static_cast<double>(c) * 255.0;
  const int i = static_cast<int>(p);
  return static_cast<uint8_t>(i + (p - i >= 0.5 ? 1 : 0));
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

void put(int channels, uint8_t* p, const Bytes& b) {
  if (channels == 4) {
    std::memcpy(p, b.data(), 4);
  } else {
    std::memcpy(p, b.data(), 3);
  }
}

void put(const Texture& t, uint8_t* p, const Bytes& b) {
  put(t.channels(), p, b);
}

// The byte form of a colour table. The roller hands one table to every piece
// and butterfly of a stroke, so the last one is kept rather than quantised
// again at every drag event.
const std::vector<Bytes>& byteTable(std::span<const Colour> clr) {
  thread_local std::vector<Colour> key;
  thread_local std::vector<Bytes> bytes;
  const bool same = key.size() == clr.size() &&
                    (clr.empty() || std::memcmp(key.data(), clr.data(), clr.size_bytes()) == 0);
  if (!same) {
    key.assign(clr.begin(), clr.end());
    bytes.resize(clr.size());
    for (size_t i = 0; i < clr.size(); ++i) bytes[i] = quantise(clr[i]);
  }
  return bytes;
}

// The first column of lo..hi where pred holds, hi + 1 when none. pred is
// false and then true along the row; the search starts at guess, where the
// answer usually is, and doubles its steps from there.
template <class Pred>
int firstTrue(int lo, int hi, int guess, Pred&& pred) {
  if (lo > hi) return lo;
  guess = std::clamp(guess, lo, hi);
  int bad = lo - 1, good = hi + 1;  // pred false at bad, true at good
  if (pred(guess)) {
    good = guess;
    for (int step = 1; good - step > bad; step *= 2) {
      if (!pred(good - step)) {
        bad = good - step;
        break;
      }
      good -= step;
    }
  } else {
    bad = guess;
    for (int step = 1; bad + step < good; step *= 2) {
      if (pred(bad + step)) {
        good = bad + step;
        break;
      }
      bad += step;
    }
  }
  while (good - bad > 1) {
    const int mid = bad + (good - bad) / 2;
    (pred(mid) ? good : bad) = mid;
  }
  return good;
}

// A guess of a column from a crossing worked out in double, inside lo..hi
// for any value, not a number included.
int columnNear(double x, int lo, int hi) {
  return x >= lo ? (x <= hi ? static_cast<int>(x) : hi) : lo;
}

// The smallest whole number at or above v, for v from 0 to INT_MAX.
int ceilOf(double v) {
  const int t = static_cast<int>(v);
  return t + (t < v ? 1 : 0);
}

// For each |dy| from 0 to R, the largest dx with dx^2 + dy^2 < R^2; -1 when
// no column of that row lies inside. Every butterfly of a stroke has the
// same radius, so the last radius's halves are kept.
const std::vector<int>& rowHalves(int R) {
  thread_local int radius = -1;
  thread_local std::vector<int> halves;
  if (radius != R) {
    halves.assign(static_cast<size_t>(std::max(R, 0)) + 1, -1);
    for (int dy = 0; dy < R; ++dy) {
      const int rest = R * R - dy * dy;
      int half = static_cast<int>(std::sqrt(static_cast<double>(rest)));
      while (half * half >= rest) --half;
      while ((half + 1) * (half + 1) < rest) ++half;
      halves[dy] = half;
    }
    radius = R;
  }
  return halves;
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

  // Whether a pixel painted twice can end up other than painted once: a
  // card pixel's first coat sets its mask alpha to the colour's, which at
  // 0.5 or less sends the next coat to the picture.
  bool coatsCount(const Colour& clr) const { return St_ && mask_ && !(clr.a > 0.5f); }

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

  // Block columns c0..c1 of row r take colour clr once each, as paint would.
  void paintRun(int c0, int c1, int r, const Colour& clr, const Bytes& q) {
    const int y = y0_ + r;
    // The columns of this row where the mask copy and the picture exist.
    int mLo = 0, mHi = -1, pLo = 0, pHi = -1;
    Colour* mRow = nullptr;
    if (St_ && mask_ && y >= 0 && y < st_->height()) {
      const size_t start = static_cast<size_t>(y) * st_->width();
      if (start < mask_->size()) {
        mRow = mask_->data() + start;
        mHi = static_cast<int>(std::min<size_t>(st_->width(), mask_->size() - start)) - 1;
      }
    }
    uint8_t* pRow = nullptr;
    const int ch = pic_.channels();
    if (clr.a != 0 && y >= 0 && y < pic_.height()) {
      pRow = pixel(pic_, 0, y);
      pHi = pic_.width() - 1;
    }
    const int from = std::max(x0_ + c0, std::min(mLo, pLo));
    const int to = std::min(x0_ + c1, std::max(mHi, pHi));
    for (int x = from; x <= to; ++x) {
      if (x <= mHi && mRow[x].a > 0.5f) {
        mRow[x] = clr;
      } else if (x <= pHi) {
        put(ch, pRow + static_cast<size_t>(x) * ch, q);
      }
    }
  }

  // Writes the stencil block back from the mask copy and uploads.
  void finish() {
    Rect block{x0_, y0_, W_, Ht_};
    if (St_ && st_) {
      Rect r = block.intersected({0, 0, pic_.width(), pic_.height()})
                   .intersected({0, 0, st_->width(), st_->height()});
      const int ch = st_->channels();
      for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t start = static_cast<size_t>(y) * st_->width();
        if (start >= mask_->size()) break;
        const int end = static_cast<int>(std::min<size_t>(r.x + r.width, mask_->size() - start));
        const Colour* m = mask_->data() + start;
        uint8_t* p = pixel(*st_, 0, y);
        for (int x = r.x; x < end; ++x) put(ch, p + static_cast<size_t>(x) * ch, quantise(m[x]));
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
// stencil's alpha is 0.5 or more, else onto the picture. Pixels are painted
// a row at a time, inside the picture.
class RibbonPainter {
 public:
  RibbonPainter(const Target& t, std::span<const Colour> clr)
      : pic_(*t.picture), st_(t.stencil), table_(byteTable(clr)), pc_(pic_.channels()) {
    if (st_) sc_ = st_->channels();
  }
  bool hasTable() const { return !table_.empty(); }
  // The last index of the table, as getColor scales a fraction to it.
  float last() const { return static_cast<float>(table_.size() - 1); }
  const Bytes& at(int i) const { return table_[i]; }
  size_t length() const { return table_.size(); }
  // The table entry at fraction t, as getColor picks it.
  const Bytes& entry(float t) const {
    int i = truncToInt(static_cast<float>(table_.size() - 1) * t);
    return table_[std::clamp(i, 0, static_cast<int>(table_.size()) - 1)];
  }
  // Picks the row of the paint calls that follow.
  void row(int y) {
    // The bytes are asked for at the first row painted, not before: asking
    // counts as a write.
    if (!picBytes_) picBytes_ = pic_.data();
    picRow_ = picBytes_ + static_cast<size_t>(y) * pic_.width() * pc_;
    stRow_ = nullptr;
    stW_ = 0;
    if (st_ && y < st_->height()) {
      if (!stBytes_) stBytes_ = st_->data();
      stRow_ = stBytes_ + static_cast<size_t>(y) * st_->width() * sc_;
      stW_ = st_->width();
    }
  }
  // Column x, 0 or more, of the current row.
  void paint(int x, const Bytes& b) {
    if (x < stW_) {
      uint8_t* s = stRow_ + static_cast<size_t>(x) * sc_;
      // An RGB card reads its alpha as 1.
      if (sc_ == 3 || s[3] >= kCovered) {
        put(sc_, s, b);
        return;
      }
    }
    put(pc_, picRow_ + static_cast<size_t>(x) * pc_, b);
  }
  void finish(const Rect& r) {
    markAndUpload(pic_, r);
    if (st_) markAndUpload(*st_, r);
  }
  // Both textures RGBA and the card covering every column of the picture:
  // rows can be painted as runs of whole pixels.
  bool runs() const {
    return pc_ == 4 && st_ && sc_ == 4 && st_->width() >= pic_.width() &&
           st_->height() >= pic_.height();
  }
  uint8_t* pictureRow() const { return picRow_; }
  uint8_t* stencilRow() const { return stRow_; }
  // Pixels in a row of both textures, painted as runs.
  int rowWidth() const { return pic_.width(); }
  const uint8_t* tableBytes() const { return table_.front().data(); }

  // The smallest stored alpha that reads as 0.5 or more (128 / 255).
  static constexpr uint8_t kCovered = 128;

 private:
  Texture& pic_;
  Texture* st_;
  const std::vector<Bytes>& table_;
  int pc_, sc_ = 4;
  uint8_t* picBytes_ = nullptr;
  uint8_t* stBytes_ = nullptr;
  uint8_t* picRow_ = nullptr;
  uint8_t* stRow_ = nullptr;
  int stW_ = 0;
};

// A butterfly pixel's table index depends only on its squared distance from
// the joint and its side, so for the radius and table length in use the
// indices are kept rather than paying a square root and a division per pixel.
struct DistanceIndex {
  int R = -1;
  size_t length = 0;
  // Signed distance -dist and +dist; one entry spare, as a gather of 16-bit
  // entries reads 32 bits.
  std::vector<uint16_t> left, right;
};

const DistanceIndex* distanceIndex(int R, size_t length) {
  // Beyond these the table would cost more than it saves.
  if (R < 1 || R > 128 || length == 0 || length > 65536) return nullptr;
  thread_local DistanceIndex cache;
  if (cache.R != R || cache.length != length) {
    const float twoR = static_cast<float>(2 * R), fR = static_cast<float>(R);
    const float last = static_cast<float>(length - 1);
    const int top = static_cast<int>(length) - 1;
    auto index = [&](float sd) {
      return static_cast<uint16_t>(std::clamp(truncToInt(last * ((sd + fR) / twoR)), 0, top));
    };
    cache.left.assign(static_cast<size_t>(R) * R + 1, 0);
    cache.right.assign(static_cast<size_t>(R) * R + 1, 0);
    for (int d2 = 0; d2 < R * R; ++d2) {
      const float dist = std::sqrt(static_cast<float>(d2));
      cache.left[d2] = index(-1.0f * dist);
      cache.right[d2] = index(1.0f * dist);
    }
    cache.R = R;
    cache.length = length;
  }
  return &cache;
}

// A ribbon piece's rows: in each, the pixels x0..x1 that pass the piece's
// tests take their table entry, on the card where it covers them and on the
// picture elsewhere. Every kernel does the same float operations in the same
// order as the scalar one, lane by lane, so all give the same pixels. The
// rows are handed over together, so a kernel sets itself up once a piece.
struct RibbonPiece {
  float P0x = 0, nx = 0, ny = 0, shear = 0, reach = 0, twoR = 0, last = 0;
  const uint8_t* table = nullptr;  // four bytes an entry
  int width = 0;                   // pixels in a row of both textures
};
struct RibbonRow {
  float Yny = 0, Ynx = 0;
  uint8_t* picture = nullptr;  // the row's first pixel
  uint8_t* stencil = nullptr;
  int x0 = 0, x1 = -1;
};

// One table entry into column x of RGBA rows: onto the card where it covers
// the pixel, onto the picture elsewhere.
inline void putEntry(uint8_t* picture, uint8_t* stencil, int x, const uint8_t* entry) {
  uint8_t* s = stencil + static_cast<size_t>(x) * 4;
  std::memcpy(s[3] >= RibbonPainter::kCovered ? s : picture + static_cast<size_t>(x) * 4, entry, 4);
}

// Columns from x0 to the row's x1.
void ribbonRowScalar(const RibbonPiece& p, const RibbonRow& r, int x0) {
  const int top = static_cast<int>(p.last);
  for (int x = x0; x <= r.x1; ++x) {
    const float X = x - p.P0x;
    const float a = -X * p.nx - r.Yny;
    if (!(a >= 0 && a <= p.reach)) continue;
    const float b = X * p.ny - r.Ynx + p.shear * a;
    if (!(b >= 0 && b <= p.twoR)) continue;
    const int i = std::clamp(truncToInt(p.last * (b / p.twoR)), 0, top);
    putEntry(r.picture, r.stencil, x, p.table + static_cast<size_t>(i) * 4);
  }
}

void ribbonRowsScalar(const RibbonPiece& p, std::span<const RibbonRow> rows) {
  for (const RibbonRow& r : rows) ribbonRowScalar(p, r, r.x0);
}

// A butterfly's runs of pixels, each within a row and on one side of the
// joint, that pass its test: each pixel takes the entry its squared distance
// picks, on the card where it covers it and on the picture elsewhere. The
// runs are handed over together, as a ribbon piece's rows are.
struct ButterflyJoint {
  int Px = 0;                      // the joint's column
  const uint8_t* table = nullptr;  // four bytes an entry
  int width = 0;                   // pixels in a row of both textures
};
struct ButterflyRun {
  const uint16_t* index = nullptr;  // table index by squared distance
  int dy2 = 0;                      // the row's squared distance from the joint
  uint8_t* picture = nullptr;       // the row's first pixel
  uint8_t* stencil = nullptr;
  int x0 = 0, x1 = -1;
};

void butterflyRunsScalar(const ButterflyJoint& j, std::span<const ButterflyRun> runs) {
  for (const ButterflyRun& r : runs) {
    for (int x = r.x0; x <= r.x1; ++x) {
      const int dx = x - j.Px;
      putEntry(r.picture, r.stencil, x,
               j.table + static_cast<size_t>(r.index[dx * dx + r.dy2]) * 4);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// With R above 0 the fraction b / 2R of a pixel that passes lies within
// 0..1, so its place in the table needs no clamping; lanes that fail take
// entry 0 and are masked off.
__attribute__((target("sse2"))) void ribbonRowsSse2(const RibbonPiece& p,
                                                    std::span<const RibbonRow> rows) {
  const __m128 vP0x = _mm_set1_ps(p.P0x), vnx = _mm_set1_ps(p.nx), vny = _mm_set1_ps(p.ny);
  const __m128 vShear = _mm_set1_ps(p.shear);
  const __m128 vReach = _mm_set1_ps(p.reach), vTwoR = _mm_set1_ps(p.twoR);
  const __m128 vLast = _mm_set1_ps(p.last), vZero = _mm_setzero_ps(), vSign = _mm_set1_ps(-0.0f);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  // Alpha alone in the top byte, compared as unsigned through the sign flip:
  // above 127 covers.
  const __m128i below = _mm_xor_si128(_mm_set1_epi32((RibbonPainter::kCovered - 1) << 24), flip);
  for (const RibbonRow& r : rows) {
    const __m128 vYny = _mm_set1_ps(r.Yny), vYnx = _mm_set1_ps(r.Ynx);
    int x = r.x0;
    for (; x + 3 <= r.x1; x += 4) {
      const __m128 X = _mm_sub_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), vP0x);
      const __m128 a = _mm_sub_ps(_mm_mul_ps(_mm_xor_ps(X, vSign), vnx), vYny);
      const __m128 b = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(X, vny), vYnx), _mm_mul_ps(vShear, a));
      const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, vZero), _mm_cmple_ps(a, vReach)),
                                   _mm_and_ps(_mm_cmpge_ps(b, vZero), _mm_cmple_ps(b, vTwoR)));
      if (!_mm_movemask_ps(in)) continue;
      const __m128i idx = _mm_cvttps_epi32(_mm_and_ps(in, _mm_mul_ps(vLast, _mm_div_ps(b, vTwoR))));
      alignas(16) int32_t at[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(at), idx);
      int32_t c[4];
      for (int j = 0; j < 4; ++j) std::memcpy(&c[j], p.table + static_cast<size_t>(at[j]) * 4, 4);
      const __m128i colour = _mm_setr_epi32(c[0], c[1], c[2], c[3]);
      auto* pp = reinterpret_cast<__m128i*>(r.picture + static_cast<size_t>(x) * 4);
      auto* sp = reinterpret_cast<__m128i*>(r.stencil + static_cast<size_t>(x) * 4);
      const __m128i pic = _mm_loadu_si128(pp), st = _mm_loadu_si128(sp);
      const __m128i onCard = _mm_cmpgt_epi32(_mm_xor_si128(_mm_and_si128(st, alpha), flip), below);
      const __m128i mask = _mm_castps_si128(in);
      const __m128i toCard = _mm_and_si128(mask, onCard), toPic = _mm_andnot_si128(onCard, mask);
      _mm_storeu_si128(pp,
                       _mm_or_si128(_mm_and_si128(toPic, colour), _mm_andnot_si128(toPic, pic)));
      _mm_storeu_si128(sp,
                       _mm_or_si128(_mm_and_si128(toCard, colour), _mm_andnot_si128(toCard, st)));
    }
    ribbonRowScalar(p, r, x);
  }
}

// The picture's and the card's eight pixels with the lanes of mask taking
// colour: onto the card where it covers them, onto the picture elsewhere.
struct LanePair {
  __m256i picture, card;
};
__attribute__((target("avx2"))) inline LanePair laneEntries(__m256i pic, __m256i st, __m256i colour,
                                                            __m256i mask) {
  // Alpha alone, compared as an unsigned byte: 128 or more covers.
  const __m256i a8 = _mm256_and_si256(st, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
  const __m256i covered = _mm256_set1_epi32(static_cast<int>(RibbonPainter::kCovered) << 24);
  const __m256i onCard = _mm256_cmpeq_epi32(_mm256_max_epu32(a8, covered), a8);
  return {_mm256_blendv_epi8(pic, colour, _mm256_andnot_si256(onCard, mask)),
          _mm256_blendv_epi8(st, colour, _mm256_and_si256(mask, onCard))};
}

// The eight pixels from column x of a picture row and a card row of width
// pixels take colour in the lanes of mask. Where the row has room they are
// loaded and stored whole, the other lanes put back as they were: masked
// stores are slow on some cores. Only at the row's end are they masked by
// live, so that the lanes past it touch no memory.
__attribute__((target("avx2"))) inline void putLanes(uint8_t* picture, uint8_t* stencil, int x,
                                                     int width, __m256i live, __m256i colour,
                                                     __m256i mask) {
  auto* pp = reinterpret_cast<int*>(picture + static_cast<size_t>(x) * 4);
  auto* sp = reinterpret_cast<int*>(stencil + static_cast<size_t>(x) * 4);
  if (x + 7 < width) {
    auto* pw = reinterpret_cast<__m256i*>(pp);
    auto* sw = reinterpret_cast<__m256i*>(sp);
    const auto [p, q] = laneEntries(_mm256_loadu_si256(pw), _mm256_loadu_si256(sw), colour, mask);
    _mm256_storeu_si256(pw, p);
    _mm256_storeu_si256(sw, q);
    return;
  }
  const auto [p, q] =
      laneEntries(_mm256_maskload_epi32(pp, live), _mm256_maskload_epi32(sp, live), colour, mask);
  _mm256_maskstore_epi32(pp, live, p);
  _mm256_maskstore_epi32(sp, live, q);
}

__attribute__((target("avx2"))) void ribbonRowsAvx2(const RibbonPiece& p,
                                                    std::span<const RibbonRow> rows) {
  const __m256 vP0x = _mm256_set1_ps(p.P0x), vnx = _mm256_set1_ps(p.nx);
  const __m256 vny = _mm256_set1_ps(p.ny), vShear = _mm256_set1_ps(p.shear);
  const __m256 vReach = _mm256_set1_ps(p.reach), vTwoR = _mm256_set1_ps(p.twoR);
  const __m256 vLast = _mm256_set1_ps(p.last), vZero = _mm256_setzero_ps();
  const __m256 vSign = _mm256_set1_ps(-0.0f);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const auto* table = reinterpret_cast<const int*>(p.table);
  for (const RibbonRow& r : rows) {
    const __m256 vYny = _mm256_set1_ps(r.Yny), vYnx = _mm256_set1_ps(r.Ynx);
    const __m256i end = _mm256_set1_epi32(r.x1 + 1);
    for (int x = r.x0; x <= r.x1; x += 8) {
      const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      const __m256 X = _mm256_sub_ps(_mm256_cvtepi32_ps(xs), vP0x);
      const __m256 a = _mm256_sub_ps(_mm256_mul_ps(_mm256_xor_ps(X, vSign), vnx), vYny);
      const __m256 b =
          _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(X, vny), vYnx), _mm256_mul_ps(vShear, a));
      const __m256i live = _mm256_cmpgt_epi32(end, xs);
      const __m256 in =
          _mm256_and_ps(_mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(a, vZero, _CMP_GE_OQ),
                                                    _mm256_cmp_ps(a, vReach, _CMP_LE_OQ)),
                                      _mm256_and_ps(_mm256_cmp_ps(b, vZero, _CMP_GE_OQ),
                                                    _mm256_cmp_ps(b, vTwoR, _CMP_LE_OQ))),
                        _mm256_castsi256_ps(live));
      if (!_mm256_movemask_ps(in)) continue;
      const __m256i idx =
          _mm256_cvttps_epi32(_mm256_and_ps(in, _mm256_mul_ps(vLast, _mm256_div_ps(b, vTwoR))));
      const __m256i colour = _mm256_i32gather_epi32(table, idx, 4);
      putLanes(r.picture, r.stencil, x, p.width, live, colour, _mm256_castps_si256(in));
    }
  }
}

// Eight pixels at a time, the lanes past x1 masked: gathers of masked lanes
// touch no memory.
__attribute__((target("avx2"))) void butterflyRunsAvx2(const ButterflyJoint& j,
                                                       std::span<const ButterflyRun> runs) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i Px = _mm256_set1_epi32(j.Px), low = _mm256_set1_epi32(0xffff);
  const auto* table = reinterpret_cast<const int*>(j.table);
  for (const ButterflyRun& r : runs) {
    const __m256i dy2 = _mm256_set1_epi32(r.dy2), end = _mm256_set1_epi32(r.x1 + 1);
    const auto* index = reinterpret_cast<const int*>(r.index);
    for (int x = r.x0; x <= r.x1; x += 8) {
      const __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      const __m256i live = _mm256_cmpgt_epi32(end, xs);
      const __m256i dx = _mm256_sub_epi32(xs, Px);
      const __m256i d2 = _mm256_add_epi32(_mm256_mullo_epi32(dx, dx), dy2);
      // 16-bit entries, gathered as 32 bits at their byte offsets.
      const __m256i idx = _mm256_and_si256(
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), index, d2, live, 2), low);
      const __m256i colour =
          _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table, idx, live, 4);
      putLanes(r.picture, r.stencil, x, j.width, live, colour, live);
    }
  }
}
#endif

using RibbonKernel = void (*)(const RibbonPiece&, std::span<const RibbonRow>);
using ButterflyKernel = void (*)(const ButterflyJoint&, std::span<const ButterflyRun>);

struct NamedKernel {
  const char* name;
  RibbonKernel ribbon;
  ButterflyKernel butterfly;
};

const std::vector<NamedKernel>& availableKernels() {
  static const std::vector<NamedKernel> all = [] {
    std::vector<NamedKernel> k;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) k.push_back({"avx2", &ribbonRowsAvx2, &butterflyRunsAvx2});
    // Without gathers a butterfly's run gains nothing from four lanes.
    if (__builtin_cpu_supports("sse2"))
      k.push_back({"sse2", &ribbonRowsSse2, &butterflyRunsScalar});
#endif
    k.push_back({"scalar", &ribbonRowsScalar, &butterflyRunsScalar});
    return k;
  }();
  return all;
}

const NamedKernel* chosenKernel = nullptr;

const NamedKernel& rowKernels() {
  if (!chosenKernel) chosenKernel = &availableKernels().front();
  return *chosenKernel;
}

}  // namespace

void fillGradientStrip(Texture& strip, std::span<const Colour> clr) {
  const int n = static_cast<int>(clr.size());
  if (n == 0) return;
  const int W = strip.width();
  for (int x = 0; x < W - 1; ++x) {
    const float t = static_cast<float>(x) / W * (n - 1);
    const float lo = std::floor(t);
    strip.setPixel(x, 0,
                   blend(clr[static_cast<int>(lo)], clr[static_cast<int>(std::ceil(t))], t - lo));
  }
}

std::vector<const char*> ribbonKernels() {
  std::vector<const char*> names;
  for (const NamedKernel& k : availableKernels()) names.push_back(k.name);
  return names;
}

bool useRibbonKernel(const char* name) {
  for (const NamedKernel& k : availableKernels()) {
    if (std::strcmp(k.name, name) == 0) {
      chosenKernel = &k;
      return true;
    }
  }
  return false;
}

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
  // Far off the picture (a hit on a distant collider) a disc lands nothing.
  auto lands = [&](int cc, int cr) {
    int left = rises ? x0 + cc - R : x0 + W - cc - R + 1;
    return !Rect{left, y0 + cr - R, 2 * R, 2 * R}.intersected(picRect).empty();
  };
  // Calls disc(cc, cr) for each disc centre in block coordinates, in order.
  auto eachDisc = [&](auto&& disc) {
    if (W > Ht) {
      const int64_t steps = W - 2 * R, rise = Ht - 2 * R;
      for (int64_t k = 0; k < steps; ++k)
        disc(R + static_cast<int>(k), R + static_cast<int>(k * rise / steps));
    } else {
      const int64_t steps = Ht - 2 * R, run = W - 2 * R;
      for (int64_t k = 0; k < steps; ++k)
        disc(R + static_cast<int>(k * run / steps), R + static_cast<int>(k));
    }
  };

  if (painter.coatsCount(clr)) {
    eachDisc([&](int cc, int cr) {
      if (!lands(cc, cr)) return;
      for (auto [dy, first] : span) {
        for (int dx = first; dx <= -first; ++dx) {
          int c = cc + dx;
          painter.paint(rises ? c : W - c, cr + dy, clr, q);
        }
      }
    });
  } else {
    // One coat is all that counts, so each row is painted once, over the
    // union of its discs. Neighbouring centres differ by at most a pixel each
    // way and the discs that land are consecutive, so in each row the union
    // is one run.
    // A disc that lands reaches at most 2R rows past the picture.
    const int r0 = std::clamp(-y0 - 2 * R, 0, std::max(Ht, 0));
    const int r1 = std::clamp(pic.height() - y0 + 2 * R, r0, std::max(Ht, 0));
    std::vector<int> lo(r1 - r0, INT_MAX), hi(r1 - r0, INT_MIN);
    eachDisc([&](int cc, int cr) {
      if (!lands(cc, cr)) return;
      for (auto [dy, first] : span) {
        const int i = cr + dy - r0;
        lo[i] = std::min(lo[i], cc + first);
        hi[i] = std::max(hi[i], cc - first);
      }
    });
    for (int i = 0; i < r1 - r0; ++i) {
      if (lo[i] > hi[i]) continue;
      if (rises) {
        painter.paintRun(lo[i], hi[i], r0 + i, clr, q);
      } else {
        painter.paintRun(W - hi[i], W - lo[i], r0 + i, clr, q);
      }
    }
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
    const bool aCuts = std::fabs(nx) > 1e-9, bCuts = std::fabs(bSlope) > 1e-9;
    const double mA = aCuts ? 2 + errA / std::fabs(nx) : 0;
    const double mB = bCuts ? 2 + errB / std::fabs(bSlope) : 0;
    // Where a is 0 and reach, and b 0 and 2R, move linearly with the row:
    // x = P0x + Y k + d. Multiplied out here, not divided at every row; the
    // margins hold far more than the last bits that changes.
    const double kA = aCuts ? -ny / nx : 0, dA = aCuts ? -static_cast<double>(reach) / nx : 0;
    const double kB = bCuts ? (nx + sh * ny) / bSlope : 0, dB = bCuts ? twoR / bSlope : 0;
    // A crossing that is not a finite number cuts nothing. The rows' values
    // stay far inside double's range, so they are finite when these are.
    const bool rowsFinite = std::isfinite(P0x) && std::isfinite(P0y);
    const bool cutsA =
        aCuts && rowsFinite && std::isfinite(kA) && std::isfinite(dA) && std::isfinite(mA);
    const bool cutsB =
        bCuts && rowsFinite && std::isfinite(kB) && std::isfinite(dB) && std::isfinite(mB);
    const int c0 = block.x, c1 = block.x + block.width - 1;
    const bool fast = R > 0 && painter.runs();
    const RibbonPiece piece{.P0x = P0x,
                            .nx = n.x,
                            .ny = n.y,
                            .shear = shear,
                            .reach = reach,
                            .twoR = twoR,
                            .last = painter.last(),
                            .table = painter.tableBytes(),
                            .width = painter.rowWidth()};
    thread_local std::vector<RibbonRow> rows;
    rows.clear();
    for (int y = block.y; y < block.y + block.height; ++y) {
      const float Y = y - P0y;
      // Beyond the margins around where a or b crosses its bounds no pixel
      // of the row passes; within them every pixel is tested.
      double lo = c0, hi = c1;
      auto cut = [&](double k, double d, double margin) {
        const double x = P0x + static_cast<double>(Y) * k;
        lo = std::max(lo, std::min(x, x + d) - margin);
        hi = std::min(hi, std::max(x, x + d) + margin);
      };
      if (cutsA) cut(kA, dA, mA);
      if (cutsB) cut(kB, dB, mB);
      if (!(lo <= hi)) continue;
      // Both lie in c0..c1, so truncation rounds down.
      const int xl = ceilOf(lo), xh = static_cast<int>(hi);
      const float Yny = Y * n.y, Ynx = Y * n.x;
      painter.row(y);
      if (fast) {
        rows.push_back({Yny, Ynx, painter.pictureRow(), painter.stencilRow(), xl, xh});
        continue;
      }
      for (int x = xl; x <= xh; ++x) {
        const float X = x - P0x;
        const float a = -X * n.x - Yny;
        if (!(a >= 0 && a <= reach)) continue;
        const float b = X * n.y - Ynx + shear * a;
        if (b >= 0 && b <= twoR) painter.paint(x, painter.entry(b / twoR));
      }
    }
    if (!rows.empty()) rowKernels().ribbon(piece, rows);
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
  // A direction along an axis makes a slope 0 or not a number: neither case
  // then paints a pixel, so the scan is skipped (the write-back still runs).
  const bool axis = d1.x == 0 || d1.y == 0 || d2.x == 0 || d2.y == 0;
  if ((rowWise || colWise) && !axis && painter.hasTable()) {
    const float flip = rowWise ? (d2.y <= 0 ? -1.0f : 1.0f) : (d2.x < 0 ? -1.0f : 1.0f);
    const DistanceIndex* known = distanceIndex(R, painter.length());
    const bool fast = known && painter.runs();
    // The test is the sign of a product of two factors, each monotone along
    // a row, as rounding keeps the order of what it rounds. So each factor
    // changes sign at most twice (to 0, past 0) and between those columns
    // the test keeps its answer. With slopes and offsets neither tiny nor
    // huge no product of two factors other than 0 rounds to 0, and none is
    // not a number; past those bounds every pixel is tested.
    auto moderate = [](float k) {
      const float a = std::fabs(k);
      return a >= 0x1p-40f && a <= 0x1p40f;
    };
    auto offset = [](float o) {
      const float a = std::fabs(o);
      return o == 0 || (a >= 0x1p-39f && a <= 0x1p60f);
    };
    const bool stretches = moderate(e) && moderate(g) && offset(f) && offset(hh);
    const std::vector<int>& halves = rowHalves(R);
    const ButterflyJoint joint{
        .Px = minX + px, .table = painter.tableBytes(), .width = painter.rowWidth()};
    thread_local std::vector<ButterflyRun> runs;
    runs.clear();
    for (int r = 0; r < Ht; ++r) {
      const int dy = r - py;
      // The candidates of this row: distance below R. For integer squares
      // below 2^24 the float square root keeps that order exactly.
      const int half = halves[std::abs(dy)];
      if (half < 0) continue;
      const int c0 = std::max(0, px - half), c1 = std::min(W - 1, px + half);
      if (c0 > c1) continue;
      const float fr = static_cast<float>(r);
      const float k1 = rowWise ? 0 : (fr - f) / e, k2 = rowWise ? 0 : (fr - hh) / g;
      auto test = [&](int c) {
        const float fc = static_cast<float>(c);
        return rowWise ? (fr - e * fc - f) * (fr - g * fc - hh) <= 0 : (fc - k1) * (fc - k2) <= 0;
      };
      painter.row(minY + r);
      // Below P's row a column-wise butterfly's distance counts positive.
      const float below = r < py ? flip : -flip;
      // Columns a..b, all on one side of P, take their colours.
      auto paint = [&](int a, int b) PINDORA_IN_PLACE {
        const float sign = rowWise ? (a < px ? -flip : flip) : below;
        if (fast) {
          runs.push_back({(sign < 0 ? known->left : known->right).data(), dy * dy,
                          painter.pictureRow(), painter.stencilRow(), minX + a, minX + b});
          return;
        }
        for (int c = a; c <= b; ++c) {
          const int dx = c - px;
          if (known) {
            const auto& side = sign < 0 ? known->left : known->right;
            painter.paint(minX + c, painter.at(side[dx * dx + dy * dy]));
            continue;
          }
          const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          painter.paint(minX + c, painter.entry((sign * dist + fR) / twoR));
        }
      };
      if (!stretches) {
        for (int c = c0; c <= c1; ++c) {
          if (test(c)) paint(c, c);
        }
        continue;
      }
      // Column-wise the factors are c - k1 and c - k2, whose signs are
      // exact: the columns between k1 and k2 pass, and column 0 where its
      // product rounds to 0.
      if (!rowWise) {
        const float lo = std::min(k1, k2), hi = std::max(k1, k2);
        // Rounded by truncation, as both lie in c0..c1 where they count.
        const int a = lo <= c0 ? c0 : (lo > c1 ? c1 + 1 : ceilOf(lo));
        const int b = hi >= c1 ? c1 : (hi < c0 ? c0 - 1 : static_cast<int>(hi));
        if (a <= b) paint(a, b);
        if (c0 == 0 && !(a <= 0 && 0 <= b) && test(0)) paint(0, 0);
        continue;
      }
      // Where a stretch of one answer may end: where each factor reaches 0
      // and passes it, and at P's column, where the side changes.
      std::array<int, 6> cuts;
      int n = 0;
      auto cut = [&](int c) {
        c = std::clamp(c, c0, c1 + 1);
        int i = n++;
        for (; i > 0 && cuts[i - 1] > c; --i) cuts[i] = cuts[i - 1];
        cuts[i] = c;
      };
      // A factor rising (or falling) along the row, and where it is near 0.
      auto factor = [&](auto&& value, bool rising, double near) {
        const int guess = columnNear(near, c0, c1);
        const int zero = firstTrue(c0, c1, guess, [&](int c) {
          const float v = value(static_cast<float>(c));
          return rising ? v >= 0 : v <= 0;
        });
        cut(zero);
        cut(firstTrue(zero, c1, zero, [&](int c) {
          const float v = value(static_cast<float>(c));
          return rising ? v > 0 : v < 0;
        }));
      };
      factor([&](float fc) { return fr - e * fc - f; }, e < 0, (static_cast<double>(fr) - f) / e);
      factor([&](float fc) { return fr - g * fc - hh; }, g < 0, (static_cast<double>(fr) - hh) / g);
      cut(px);
      cut(c1 + 1);
      for (int i = 0, from = c0; i < n; from = cuts[i++]) {
        if (from < cuts[i] && test(from)) paint(from, cuts[i] - 1);
      }
    }
    if (!runs.empty()) rowKernels().butterfly(joint, runs);
  }
  painter.finish(block);
}

}  // namespace pindora::strokes
