/*
 * Holds images as bytes in memory and tracks which part of them was written. Pixel and block
 * access clips to the image, converts between float colours and stored bytes, and loads deferred
 * pixels first. Writes end in markChanged, which grows two kinds of rectangle: one waiting for
 * upload(), and one per observer. upload() passes the first on to the rectangle that
 * takeUploadRect() hands out, while observers collect theirs through takeWrittenRect() without any
 * upload().
 */
#include "platform/texture.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/log.h"

namespace pindora {

// The limit is a distance of about 0.00001, far below one stored step of 1/255 (about 0.0039), so
// colours read from different bytes never compare equal. A NaN channel makes the result false,
// even against itself.
bool Colour::operator==(const Colour& o) const {
  float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

Colour blend(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Colour operator*(const Colour& c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a * k};
}
Colour operator+(const Colour& a, const Colour& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
Colour operator-(const Colour& a, const Colour& b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

uint8_t toByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  // In double the product and the added half are exact, so truncating is
  // rounding to the nearest step; in float, values just under a halfway
  // point would round up. Truncation is several times cheaper than lround
  // on the block paths.
  return static_cast<uint8_t>(static_cast<double>(v) * 255.0 + 0.5);
}

// The result is a bounding box and may cover pixels in neither side: {0, 0, 2, 2} with {5, 5, 1,
// 1} gives {0, 0, 6, 6}. Without the empty checks, a default rectangle would stretch the result to
// the origin.
Rect Rect::united(const Rect& o) const {
  if (o.empty()) return *this;
  if (empty()) return o;
  int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersected(const Rect& o) const {
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  // Rectangles that merely share an edge have no pixel in common, and the default rectangle keeps
  // negative sizes out of the result.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Texture::Texture(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format) {
  assert(width > 0 && height > 0 && "Texture sizes must be positive");
  bytes_.assign(static_cast<size_t>(width) * height * channels(), 0);
  if (format_ == TextureFormat::RGB8) std::fill(bytes_.begin(), bytes_.end(), 0);
  changed_ = {0, 0, width_, height_};
}

// bytes_ stays empty until load() runs; the size given here fixes how many bytes the source is
// asked for.
Texture::Texture(int width, int height, TextureFormat format,
                 std::shared_ptr<const PixelSource> source)
    : width_(width), height_(height), format_(format), source_(std::move(source)) {
  assert(width > 0 && height > 0 && "Texture sizes must be positive");
  changed_ = {0, 0, width_, height_};
}

// A copy of a texture not yet loaded shares its source and stays unloaded.
Texture::Texture(const Texture& o)
    : width_(o.width_),
      height_(o.height_),
      format_(o.format_),
      bytes_(o.bytes_),
      source_(o.source_),
      pristine_(o.pristine_),
      name_(o.name_),
      changed_{0, 0, o.width_, o.height_} {}

void Texture::loadFromSource() const {
  // source_ is emptied before the read, so a failed read is not tried again. The local pointer
  // keeps the source alive until the read is over.
  std::shared_ptr<const PixelSource> source = std::move(source_);
  source_ = nullptr;
  bytes_.assign(byteSize(), 0);
  std::string error;
  if (!source->read(bytes_.data(), bytes_.size(), &error)) {
    // A read that fails part way may have filled some rows; clearing gives the same result
    // wherever it stopped.
    std::fill(bytes_.begin(), bytes_.end(), 0);
    logError("texture '" + name_ + "': " + error);
  }
}

bool Texture::contains(int x, int y) const {
  return x >= 0 && y >= 0 && x < width_ && y < height_;
}

Colour Texture::getPixel(int x, int y) const {
  if (!contains(x, y)) return Colour::clear();
  load();
  const uint8_t* p = bytes_.data() + (static_cast<size_t>(y) * width_ + x) * channels();
  return {fromByte(p[0]), fromByte(p[1]), fromByte(p[2]), channels() == 4 ? fromByte(p[3]) : 1.0f};
}

void Texture::setPixel(int x, int y, const Colour& c) {
  if (!contains(x, y)) return;
  touch();
  uint8_t* p = bytes_.data() + (static_cast<size_t>(y) * width_ + x) * channels();
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  if (channels() == 4) p[3] = toByte(c.a);
  markChanged({x, y, 1, 1});
}

std::vector<Colour> Texture::getPixels(int x, int y, int w, int h) const {
  std::vector<Colour> out(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  getPixels(x, y, w, h, out);
  return out;
}

// The part of a w x h block at (x, y) that lies in the texture, in block
// coordinates; empty for a negative size or one whose pixels a span of
// `available` colours cannot hold. Checked in every build: a block from a
// texture of another size must never reach outside the pixels.
static Rect blockInside(int x, int y, int w, int h, int width, int height, size_t available) {
  if (w <= 0 || h <= 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > available) {
    return {};
  }
  // The sums use 64 bits because x + w can overflow an int. The result is relative to the block: a
  // 4 x 4 block at (-1, 0) in a 10 x 10 texture gives {1, 0, 3, 4}, skipping its first column.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + w, width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + h, height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0 - x), static_cast<int>(y0 - y), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

void Texture::getPixels(int x, int y, int w, int h, std::span<Colour> out) const {
  load();
  const Rect in = blockInside(x, y, w, h, width_, height_, out.size());
  // Clearing comes first and the rows inside are then written over it. For a block too large for
  // out, the rectangle is empty, so out is filled with clear and the loop does not run.
  if (in.width != w || in.height != h) {
    // Pixels outside the texture read as clear.
    const size_t n = std::min(out.size(), static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), Colour::clear());
  }
  const int ch = channels();
  for (int row = in.y; row < in.y + in.height; ++row) {
    const uint8_t* p = bytes_.data() + (static_cast<size_t>(y + row) * width_ + (x + in.x)) * ch;
    // Rows in out are w apart, not in.width, so a clipped block keeps its layout.
    Colour* o = out.data() + static_cast<size_t>(row) * w + in.x;
    for (int i = 0; i < in.width; ++i, p += ch) {
      o[i] = {fromByte(p[0]), fromByte(p[1]), fromByte(p[2]), ch == 4 ? fromByte(p[3]) : 1.0f};
    }
  }
}

void Texture::setPixels(int x, int y, int w, int h, std::span<const Colour> pixels) {
  // Only the part inside the texture is written.
  const Rect in = blockInside(x, y, w, h, width_, height_, pixels.size());
  if (in.empty()) return;
  touch();
  const int ch = channels();
  for (int row = in.y; row < in.y + in.height; ++row) {
    uint8_t* p = bytes_.data() + (static_cast<size_t>(y + row) * width_ + (x + in.x)) * ch;
    const Colour* s = pixels.data() + static_cast<size_t>(row) * w + in.x;
    for (int i = 0; i < in.width; ++i, p += ch) {
      p[0] = toByte(s[i].r);
      p[1] = toByte(s[i].g);
      p[2] = toByte(s[i].b);
      if (ch == 4) p[3] = toByte(s[i].a);
    }
  }
  // Moves the rectangle back from block to texture coordinates.
  markChanged({x + in.x, y + in.y, in.width, in.height});
}

void Texture::markChanged(const Rect& r) {
  pristine_ = false;
  const Rect c = r.intersected({0, 0, width_, height_});
  changed_ = changed_.united(c);
  // Each observer has a rectangle of its own, so one taking its part hides nothing from the
  // others.
  for (auto& w : written_) w.second = w.second.united(c);
}

Texture::ObserverId Texture::newObserver() {
  static std::atomic<ObserverId> next{1};
  // Only uniqueness matters here and no other memory depends on the counter, so relaxed order is
  // enough.
  return next.fetch_add(1, std::memory_order_relaxed);
}

Rect Texture::takeWrittenRect(ObserverId observer) {
  for (auto& [who, rect] : written_) {
    if (who == observer) return std::exchange(rect, Rect{});
  }
  // The first call registers the observer with nothing pending and returns the whole texture;
  // later calls return just what was marked in between.
  written_.emplace_back(observer, Rect{});
  return {0, 0, width_, height_};
}

void Texture::copyFrom(const Texture& other) {
  // Both textures must be loaded before the memcpy, since a deferred one has no bytes yet.
  touch();
  other.load();
  if (other.width_ == width_ && other.height_ == height_ && other.format_ == format_) {
    std::memcpy(bytes_.data(), other.bytes_.data(), bytes_.size());
  } else {
    // Another size or format: the overlap, pixel by pixel.
    const int w = std::min(width_, other.width_), h = std::min(height_, other.height_);
    for (int y = 0; y < h; ++y) {
      // An RGB source reads alpha as 1, so an RGBA destination stores 255. Pixels beyond the
      // overlap keep their values.
      for (int x = 0; x < w; ++x) setPixel(x, y, other.getPixel(x, y));
    }
  }
  markAllChanged();
}

void Texture::upload() {
  // With nothing written the version stays as it is, so a backend comparing versions has no cause
  // to upload again.
  if (changed_.empty()) return;
  // Joined, not replaced: several uploads may pass before the backend takes the rectangle, and the
  // earlier ones would be lost.
  toUpload_ = toUpload_.united(changed_);
  changed_ = {};
  ++version_;
}

Rect Texture::takeUploadRect() {
  Rect r = toUpload_;
  toUpload_ = {};
  return r;
}

SpritePtr makeSprite(TexturePtr texture, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->rect = {0, 0, texture->width(), texture->height()};
  s->name = texture->name();
  // The move empties the parameter, so size and name are read before it.
  s->texture = std::move(texture);
  s->pixelsPerUnit = pixelsPerUnit;
  return s;
}

}  // namespace pindora
