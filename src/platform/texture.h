#pragma once
// CPU-side textures. Pixels are rows from the bottom: (x, y) is at index
// x + y * width. The presentation backend keeps the GPU copy and uploads only
// the rectangle that changed since it last looked, once per drawn frame.

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pindora {

struct Colour {
  float r = 0, g = 0, b = 0, a = 0;

  // Equal when the squared differences of the four channels sum below 1e-10.
  bool operator==(const Colour& o) const;
  bool operator!=(const Colour& o) const { return !(*this == o); }

  static constexpr Colour white() { return {1, 1, 1, 1}; }
  static constexpr Colour black() { return {0, 0, 0, 1}; }
  static constexpr Colour gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Colour blue() { return {0, 0, 1, 1}; }
  static constexpr Colour clear() { return {0, 0, 0, 0}; }
};

// a + (b - a) * t per channel; t is not clamped.
Colour blend(const Colour& a, const Colour& b, float t);
Colour operator*(const Colour& c, float k);
Colour operator+(const Colour& a, const Colour& b);
Colour operator-(const Colour& a, const Colour& b);

// One channel as stored: clamped to 0..1 and rounded to the nearest of 256 steps.
uint8_t toByte(float v);
inline float fromByte(uint8_t b) {
  return b / 255.0f;
}

// The alpha byte of an RGBA pixel read as one 32-bit word, whatever the
// byte order: the stroke code tests and sets it a word at a time.
inline constexpr uint32_t kRgbaAlphaBits =
    std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
  // Smallest rectangle holding both; an empty side is ignored.
  Rect united(const Rect& o) const;
  Rect intersected(const Rect& o) const;
};

enum class TextureFormat { RGBA8, RGB8 };

// Where a texture's pixels come from when they are first needed: a file on
// disk, say, so a texture nobody looks at is never decoded.
class PixelSource {
 public:
  virtual ~PixelSource() = default;
  // Fills size bytes, rows from the bottom. On failure returns false with a
  // one-line message; the pixels then stay clear.
  virtual bool read(uint8_t* bytes, size_t size, std::string* error) const = 0;
};

class Texture {
 public:
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
  // A texture whose pixels source reads on first access.
  Texture(int width, int height, TextureFormat format, std::shared_ptr<const PixelSource> source);
  // A copy is a new texture to the backend: no GPU handle, all to upload.
  Texture(const Texture& other);
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int channels() const { return format_ == TextureFormat::RGBA8 ? 4 : 3; }
  // Where the texture came from, for messages and for the scene file.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // An RGB texture reads alpha as 1. Outside the texture a pixel reads as
  // clear and a write does nothing; block reads and writes take the part of
  // the block inside the texture, and a block larger than its span is
  // neither read nor written.
  bool contains(int x, int y) const;
  Colour getPixel(int x, int y) const;
  void setPixel(int x, int y, const Colour& c);
  // Rectangle reads and writes, rows from the bottom, width * height colours.
  std::vector<Colour> getPixels(int x, int y, int w, int h) const;
  void getPixels(int x, int y, int w, int h, std::span<Colour> out) const;
  void setPixels(int x, int y, int w, int h, std::span<const Colour> pixels);
  std::vector<Colour> getPixels() const { return getPixels(0, 0, width_, height_); }
  void setPixels(std::span<const Colour> pixels) { setPixels(0, 0, width_, height_, pixels); }

  // Raw bytes, channels() per pixel: the fast path for the stroke code. A
  // writer through data() must call markChanged for what it touched; the
  // writable form counts as a write. copyFrom takes the overlap when the
  // other texture differs in size.
  uint8_t* data() {
    touch();
    return bytes_.data();
  }
  const uint8_t* data() const {
    load();
    return bytes_.data();
  }
  size_t byteSize() const { return static_cast<size_t>(width_) * height_ * channels(); }
  // Not yet written since it was made (reading does not count): its pixels
  // are still its source's.
  bool pristine() const { return pristine_; }
  // Whether the pixels are in memory (a deferred texture loads on access).
  bool loaded() const { return source_ == nullptr; }
  void markChanged(const Rect& r);
  void markAllChanged() { markChanged({0, 0, width_, height_}); }
  void copyFrom(const Texture& other);

  // For observers that mirror this texture into another: the rectangle
  // written since this observer last took it (all of it the first time),
  // then cleared for it alone. An observer is known by an id from
  // newObserver(), never given twice, so one made where a freed one lived
  // still starts with all of it.
  using ObserverId = uint64_t;
  static ObserverId newObserver();
  Rect takeWrittenRect(ObserverId observer);

  // Makes the pixels written so far visible to the backend.
  void upload();
  // For the backend: the rectangle uploaded since the last call, then cleared.
  Rect takeUploadRect();
  // Written since the last upload(): the backend's copy lags behind the bytes.
  bool changedSinceUpload() const { return !changed_.empty(); }
  // Increments on every upload; a backend with a stale copy reuploads.
  uint64_t uploadVersion() const { return version_; }
  // Opaque slot for the backend's GPU handle.
  mutable uint32_t backendHandle = 0;
  mutable uint64_t backendVersion = 0;

 private:
  // Loads deferred pixels; every access to bytes_ goes through here.
  void load() const {
    if (source_) loadFromSource();
  }
  void loadFromSource() const;
  void touch() {
    load();
    pristine_ = false;
  }

  int width_;
  int height_;
  TextureFormat format_;
  mutable std::vector<uint8_t> bytes_;
  mutable std::shared_ptr<const PixelSource> source_;
  bool pristine_ = true;
  std::string name_;
  Rect changed_;
  Rect toUpload_;
  std::vector<std::pair<ObserverId, Rect>> written_;  // an observer's each
  uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

// Whether kept, held weakly, is the texture now: for a component that works
// on a texture only where it changed since it last saw it. One made where a
// freed one lived is another texture, as the address alone would not tell.
inline bool sameTexture(const std::weak_ptr<const Texture>& kept, const TexturePtr& now) {
  return !kept.owner_before(now) && !now.owner_before(kept);
}

// A rectangle of a texture in pixels, with its size in world units given by
// pixels per unit.
struct Sprite {
  TexturePtr texture;
  Rect rect;
  float pixelsPerUnit = 100.0f;
  std::string name;
};

using SpritePtr = std::shared_ptr<Sprite>;
SpritePtr makeSprite(TexturePtr texture, float pixelsPerUnit = 100.0f);

}  // namespace pindora
