/*
 * Converts between textures and PNG data with libspng, turning the row order over on the way.
 * Decoding has two stages: openDecoder checks the header against the limits and fixes the pixel
 * format, then decodeInto fills a buffer of exactly the size found. decodePng runs both at once,
 * while deferPng stops after the first and leaves a PngFile that repeats the read and both stages
 * when the pixels are asked for. Errors travel as text through an optional pointer, and the
 * functions that take a path put it in front of decoding errors.
 */
#include "platform/png.h"

#include <spng.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files.h"

namespace pindora {

namespace {

// Bad data must not make us allocate without bound: a 40-byte file can claim
// a 4-gigapixel image. Our largest real texture is a 1080 x 1920 screenshot.
constexpr uint32_t kMaxSide = 16384;
// Stricter than the side limit alone: 8192 x 8192 is exactly 64 Mi pixels and passes, while 16384
// x 16384 has allowed sides but four times too many pixels. At four bytes each, the largest image
// decodes to 256 MiB.
constexpr uint64_t kMaxPixels = 64ull << 20;
constexpr int64_t kMaxFileBytes = 256 << 20;

// Lets Ctx free the libspng context on every early return.
struct CtxFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string spngError(const char* what, int rc) {
  return std::string(what) + ": " + spng_strerror(rc);
}

// Stream callback for the encoder, called with each piece of finished output; user is the vector
// given to spng_set_png_stream. Returning 0 tells libspng to go on.
int appendToVector(spng_ctx*, void* user, void* src, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  const auto* bytes = static_cast<const uint8_t*>(src);
  out->insert(out->end(), bytes, bytes + length);
  return 0;
}

// Texture rows run from the bottom, PNG rows from the top.
void flipRows(uint8_t* data, size_t rowBytes, int height) {
  // One spare row is enough to swap in place. With height 5, rows 0 and 4 and then 1 and 3 change
  // places, and row 2 stays.
  std::vector<uint8_t> tmp(rowBytes);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = data + static_cast<size_t>(top) * rowBytes;
    uint8_t* b = data + static_cast<size_t>(bottom) * rowBytes;
    std::memcpy(tmp.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, tmp.data(), rowBytes);
  }
}

}  // namespace

std::vector<uint8_t> encodePng(const Texture& texture, PngOptions options) {
  std::vector<uint8_t> out;
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return out;
  const bool rgba = texture.format() == TextureFormat::RGBA8;
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(texture.width());
  ihdr.height = static_cast<uint32_t>(texture.height());
  ihdr.bit_depth = 8;
  ihdr.color_type = rgba ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  const size_t rowBytes = static_cast<size_t>(texture.width()) * texture.channels();
  // zlib's output is usually about half the raw size; one reservation covers it.
  out.reserve(rowBytes * texture.height() / 2 + 1024);

  // From here rc carries the first failure: each later step runs only while it is 0, and the check
  // at the end turns any failure into an empty result.
  int rc = spng_set_png_stream(ctx.get(), appendToVector, &out);
  if (rc == 0) rc = spng_set_ihdr(ctx.get(), &ihdr);
  if (rc == 0 && options.fast) {
    rc = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
    if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  }
  // Progressive: rows are fed top first straight from the texture, no flipped copy.
  if (rc == 0) {
    // No pixels are passed here; this call only starts the encoding. SPNG_ENCODE_FINALIZE makes
    // libspng write the end chunk once the last row is in.
    rc = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                           SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
  }
  // Counts down because the texture's last row is the top of the picture. spng_encode_row returns
  // 0 while more rows are due and SPNG_EOI after the last, which also ends the loop.
  for (int y = texture.height() - 1; rc == 0 && y >= 0; --y) {
    rc = spng_encode_row(ctx.get(), texture.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  if (rc != SPNG_EOI) out.clear();  // SPNG_EOI: the last row went in and the file is complete
  return out;
}

namespace {

// A decoder past the header chunks: the size and format are known.
struct Decoder {
  Ctx ctx;
  spng_ihdr ihdr{};
  bool hasAlpha = false;
  int fmt = SPNG_FMT_RGBA8;
  size_t needed = 0;
  TextureFormat format() const { return hasAlpha ? TextureFormat::RGBA8 : TextureFormat::RGB8; }
};

// Leaves d ready for decodeInto, with format and needed set. No pixel is decoded yet, so a caller
// can size its texture first.
bool openDecoder(const uint8_t* data, size_t size, Decoder& d, std::string* error) {
  if (data == nullptr || size == 0) {
    setError(error, "not a PNG: no data");
    return false;
  }
  d.ctx.reset(spng_ctx_new(0));
  if (!d.ctx) {
    setError(error, "PNG decoder: out of memory");
    return false;
  }
  spng_set_image_limits(d.ctx.get(), kMaxSide, kMaxSide);
  spng_set_chunk_limits(d.ctx.get(), 64u << 20, 64u << 20);
  // libspng reads from this buffer without copying it, so data must stay alive until the decoder
  // is done with it.
  int rc = spng_set_png_buffer(d.ctx.get(), data, size);
  if (rc == 0) rc = spng_get_ihdr(d.ctx.get(), &d.ihdr);
  if (rc != 0) {
    setError(error, spngError("not a PNG", rc));
    return false;
  }
  if (static_cast<uint64_t>(d.ihdr.width) * d.ihdr.height > kMaxPixels) {
    setError(error, "PNG too large: " + std::to_string(d.ihdr.width) + " x " +
                        std::to_string(d.ihdr.height) + " pixels");
    return false;
  }
  spng_trns trns{};
  // Transparency can also come from a tRNS chunk: a palette image with one is decoded as RGBA8,
  // one without as RGB8. spng_get_trns returns 0 only when the chunk is there.
  d.hasAlpha = d.ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
               d.ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
               spng_get_trns(d.ctx.get(), &trns) == 0;
  d.fmt = d.hasAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  rc = spng_decoded_image_size(d.ctx.get(), d.fmt, &d.needed);
  if (rc != 0) {
    setError(error, spngError("bad PNG", rc));
    return false;
  }
  // Rows are expected without padding, e.g. 15 bytes for 5 RGB pixels. flipRows steps through the
  // output with the same row size, so any other layout is refused.
  const size_t rowBytes = static_cast<size_t>(d.ihdr.width) * (d.hasAlpha ? 4 : 3);
  if (d.needed != rowBytes * d.ihdr.height) {
    setError(error, "bad PNG: unexpected decoded size");
    return false;
  }
  return true;
}

// out must hold exactly d.needed bytes. On failure it may already contain some pixels, still in
// PNG row order, so callers must not use it.
bool decodeInto(Decoder& d, uint8_t* out, size_t size, std::string* error) {
  if (size != d.needed) {
    setError(error, "bad PNG: unexpected decoded size");
    return false;
  }
  int rc = spng_decode_image(d.ctx.get(), out, size, d.fmt, d.hasAlpha ? SPNG_DECODE_TRNS : 0);
  if (rc != 0) {
    setError(error, spngError("bad PNG", rc));
    return false;
  }
  // The decoder stops after the last row; the rest of the file (the end of
  // the image data with its checksum, the end chunk) must be whole too, or a
  // damaged or cut-off file would pass as good.
  rc = spng_decode_chunks(d.ctx.get());
  if (rc != 0) {
    setError(error, spngError("bad PNG after the image data", rc));
    return false;
  }
  flipRows(out, static_cast<size_t>(d.ihdr.width) * (d.hasAlpha ? 4 : 3),
           static_cast<int>(d.ihdr.height));
  return true;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  return readFileBytes(path, kMaxFileBytes, "PNG", bytes, error);
}

// The file is the pristine copy: nothing of it stays in memory between reads.
class PngFile : public PixelSource {
 public:
  PngFile(std::string path, int width, int height, TextureFormat format)
      : path_(std::move(path)), width_(width), height_(height), format_(format) {}

  bool read(uint8_t* bytes, size_t size, std::string* error) const override {
    std::vector<uint8_t> file;
    if (!readFile(path_, file, error)) return false;
    Decoder d;
    std::string why;
    // The shape is compared before decoding because bytes was sized for the texture as first read.
    // The reason is gathered in why, so that the path can be put in front of it.
    if (!openDecoder(file.data(), file.size(), d, &why) || !sameShape(d, why) ||
        !decodeInto(d, bytes, size, &why)) {
      setError(error, path_ + ": " + why);
      return false;
    }
    return true;
  }

 private:
  // The byte count alone would not show every change: an RGBA file going from 100 x 50 to 50 x 100
  // still needs 20000 bytes, but its rows would land in the wrong places.
  bool sameShape(const Decoder& d, std::string& why) const {
    if (static_cast<int>(d.ihdr.width) == width_ && static_cast<int>(d.ihdr.height) == height_ &&
        d.format() == format_) {
      return true;
    }
    why = "changed on disk since it was first read";
    return false;
  }

  std::string path_;
  int width_, height_;
  TextureFormat format_;
};

}  // namespace

TexturePtr decodePng(const uint8_t* data, size_t size, std::string* error) {
  Decoder d;
  if (!openDecoder(data, size, d, error)) return nullptr;
  // Allocated only after openDecoder has accepted the size, so a header with huge dimensions costs
  // no pixel memory.
  auto texture = std::make_shared<Texture>(static_cast<int>(d.ihdr.width),
                                           static_cast<int>(d.ihdr.height), d.format());
  if (!decodeInto(d, texture->data(), texture->byteSize(), error)) return nullptr;
  texture->markAllChanged();
  return texture;
}

TexturePtr loadPng(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes, error)) return nullptr;
  std::string why;
  TexturePtr texture = decodePng(bytes.data(), bytes.size(), &why);
  if (!texture) {
    setError(error, path + ": " + why);
    return nullptr;
  }
  texture->setName(path);
  return texture;
}

// The whole file is read even though only its header is used. Bytes and decoder are dropped on
// return; the PngFile keeps the path, size and format, which a later read must find unchanged.
TexturePtr deferPng(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes, error)) return nullptr;
  Decoder d;
  std::string why;
  if (!openDecoder(bytes.data(), bytes.size(), d, &why)) {
    setError(error, path + ": " + why);
    return nullptr;
  }
  const int w = static_cast<int>(d.ihdr.width), h = static_cast<int>(d.ihdr.height);
  auto texture = std::make_shared<Texture>(w, h, d.format(),
                                           std::make_shared<PngFile>(path, w, h, d.format()));
  texture->setName(path);
  return texture;
}

bool savePng(const Texture& texture, const std::string& path, std::string* error,
             PngOptions options) {
  std::vector<uint8_t> png = encodePng(texture, options);
  // Stops before the write, so a failed encoding leaves a file already at path as it was.
  if (png.empty()) {
    setError(error, path + ": PNG encoding failed");
    return false;
  }
  return writeFileReplacing(path, png, error);
}

}  // namespace pindora
