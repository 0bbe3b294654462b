// PNG encode and decode of textures: every byte kept, rows flipped between
// the texture (bottom first) and the file (top first), bad data refused.

#include <gtest/gtest.h>
#include <spng.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/png.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

// A texture whose every pixel differs from its neighbours, so a flipped,
// shifted or swapped row cannot pass for the right one.
Texture patterned(int w, int h, TextureFormat format) {
  Texture t(w, h, format);
  uint8_t* p = t.data();
  const int ch = t.channels();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += ch) {
      // The casts wrap on purpose: at x = 15 the sum is 258 and the byte becomes 2. Neighbours
      // still differ, since each step adds the same amount modulo 256.
      p[0] = static_cast<uint8_t>(x * 17 + 3);
      p[1] = static_cast<uint8_t>(y * 29 + 5);
      p[2] = static_cast<uint8_t>((x + y) * 7);
      // Guarded because an RGB8 pixel has no fourth byte; at the last pixel this would write past
      // the buffer. In the 64 x 16 pattern the value goes below zero, so x = 63, y = 15 gives 255
      // - 945, which wraps to 78.
      if (ch == 4) p[3] = static_cast<uint8_t>(255 - x * y);
    }
  }
  t.markAllChanged();
  return t;
}

std::vector<uint8_t> bytesOf(const Texture& t) {
  // Two pointers cannot be uint8_t elements, so the braces pick the vector's range constructor and
  // copy byteSize() bytes.
  return {t.data(), t.data() + t.byteSize()};
}

// Decodes with libspng directly, rows as the file has them (top first), and
// notes each row's filter: an independent reading of what encodePng wrote.
struct RawImage {
  uint32_t width = 0, height = 0;
  uint8_t colorType = 0;
  std::vector<uint8_t> pixels;
  std::vector<int> filters;
};

// Reads row by row, because libspng tells a row's filter only while that row is next. The checks
// are EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void;
// after a failure the caller still gets an image, perhaps an empty one.
RawImage rawDecode(const std::vector<uint8_t>& png, int fmt) {
  RawImage img;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, png.data(), png.size());
  spng_ihdr ihdr{};
  EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
  img.width = ihdr.width;
  img.height = ihdr.height;
  img.colorType = ihdr.color_type;
  size_t size = 0;
  EXPECT_EQ(spng_decoded_image_size(ctx, fmt, &size), 0);
  img.pixels.resize(size);
  // With the progressive flag this call only prepares decoding, so it takes no buffer; the pixels
  // come from spng_decode_row below.
  EXPECT_EQ(spng_decode_image(ctx, nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE), 0);
  // Height stays 0 when the header could not be read, and the test avoids dividing by it.
  const size_t rowBytes = img.height ? size / img.height : 0;
  int rc = 0;
  do {
    spng_row_info info{};
    // Must come before the row is decoded: it gives the number and filter of the row that is next.
    // If it fails, rc is still 0 and the check after the loop reports it.
    if (spng_get_row_info(ctx, &info) != 0) break;
    img.filters.push_back(info.filter);
    rc = spng_decode_row(ctx, img.pixels.data() + info.row_num * rowBytes, rowBytes);
  } while (rc == 0);
  // libspng returns SPNG_EOI along with the last row, so this is the normal end and any other code
  // is an error.
  EXPECT_EQ(rc, SPNG_EOI);
  spng_ctx_free(ctx);
  return img;
}

// Encodes rows given top first with libspng directly.
std::vector<uint8_t> rawEncode(uint32_t w, uint32_t h, uint8_t colorType,
                               const std::vector<uint8_t>& topFirst, uint8_t bitDepth = 8,
                               bool interlaced = false) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = w;
  ihdr.height = h;
  ihdr.bit_depth = bitDepth;
  ihdr.color_type = colorType;
  ihdr.interlace_method = interlaced ? 1 : 0;
  EXPECT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  // The finalize flag writes the closing IEND chunk. Without it the file would count as cut off,
  // which decodePng has to refuse.
  EXPECT_EQ(
      spng_encode_image(ctx, topFirst.data(), topFirst.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
      0);
  size_t len = 0;
  int err = 0;
  auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
  std::vector<uint8_t> out(buf, buf + len);
  // The buffer from spng_get_png_buffer belongs to the caller, so it is copied into the vector
  // first and then released with free, not delete.
  free(buf);
  spng_ctx_free(ctx);
  return out;
}

struct Case {
  TextureFormat format;
  bool fast;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.format == TextureFormat::RGBA8 ? "RGBA8" : "RGB8") << (c.fast ? " fast" : " default");
}

class PngRoundTrip : public ::testing::TestWithParam<Case> {};

INSTANTIATE_TEST_SUITE_P(
    Formats, PngRoundTrip,
    ::testing::Values(Case{TextureFormat::RGBA8, false}, Case{TextureFormat::RGBA8, true},
                      Case{TextureFormat::RGB8, false}, Case{TextureFormat::RGB8, true}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names and needs them to
      // differ, so this gives "RGBAFast" where PrintTo can write "RGBA8 fast".
      return std::string(info.param.format == TextureFormat::RGBA8 ? "RGBA" : "RGB") +
             (info.param.fast ? "Fast" : "Default");
    });

TEST_P(PngRoundTrip, KeepsSizeFormatAndEveryByte) {
  // Width and height differ, so swapping them shows. An RGB8 row is 37 * 3 = 111 bytes, no
  // multiple of 4, so row padding left in the data would show too.
  Texture t = patterned(37, 23, GetParam().format);
  std::vector<uint8_t> png = encodePng(t, {GetParam().fast});
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<uint8_t>{137, 80, 78, 71, 13, 10, 26, 10}));
  std::string error;
  TexturePtr back = decodePng(png.data(), png.size(), &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->width(), 37);
  EXPECT_EQ(back->height(), 23);
  EXPECT_EQ(back->format(), GetParam().format);
  EXPECT_EQ(bytesOf(*back), bytesOf(t));
}

TEST_P(PngRoundTrip, TheTexturesBottomRowIsTheFilesLastRow) {
  const int w = 5, h = 4;
  Texture t = patterned(w, h, GetParam().format);
  // Both formats are read as RGBA8 so that the loop below can step 4 bytes a pixel. An RGB file's
  // missing alpha comes out as 255, which matches the 1 that getPixel gives.
  RawImage img = rawDecode(encodePng(t, {GetParam().fast}), SPNG_FMT_RGBA8);
  ASSERT_EQ(img.width, static_cast<uint32_t>(w));
  ASSERT_EQ(img.height, static_cast<uint32_t>(h));
  EXPECT_EQ(img.colorType, GetParam().format == TextureFormat::RGBA8
                               ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                               : SPNG_COLOR_TYPE_TRUECOLOR);
  // With w = 5 and h = 4, texture pixel (2, 0) lies in file row 3, at byte (3 * 5 + 2) * 4 = 68.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Texture (x, y) counts y from the bottom; file row 0 is the top.
      const uint8_t* p = img.pixels.data() + ((h - 1 - y) * w + x) * 4;
      Colour c = t.getPixel(x, y);
      EXPECT_EQ(Colour(fromByte(p[0]), fromByte(p[1]), fromByte(p[2]), fromByte(p[3])), c)
          << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST_P(PngRoundTrip, FastUsesTheSubFilterOnEveryRowAndTheFastestZlibLevel) {
  Texture t = patterned(64, 16, GetParam().format);
  std::vector<uint8_t> png = encodePng(t, {GetParam().fast});
  RawImage img = rawDecode(png, SPNG_FMT_RGBA8);
  ASSERT_EQ(img.filters.size(), 16u);
  if (GetParam().fast) {
    for (int f : img.filters) EXPECT_EQ(f, SPNG_FILTER_SUB);
  }
  // The zlib header's FLEVEL bits: 0 for level 1, 2 for the default level.
  std::string s(png.begin(), png.end());
  size_t idat = s.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // idat is where the four letters of the chunk type start, so the data begin at idat + 4 with
  // zlib's CMF byte, and FLG follows at idat + 5. FLEVEL is its top two bits, hence the shift by
  // 6.
  const uint8_t flg = png[idat + 5];
  EXPECT_EQ(flg >> 6, GetParam().fast ? 0 : 2);
}

TEST(PngDecode, TheFilesTopRowBecomesTheTexturesTopRow) {
  // Top row red, bottom row blue, as any image program writes them.
  std::vector<uint8_t> topFirst = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                                   0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255, 255};
  std::vector<uint8_t> png = rawEncode(3, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, topFirst);
  TexturePtr t = decodePng(png.data(), png.size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixel(0, 0), Colour::blue());  // (0, 0) is the lower left
  EXPECT_EQ(t->getPixel(2, 0), Colour::blue());
  EXPECT_EQ(t->getPixel(0, 1), Colour(1, 0, 0, 1));
}

TEST(PngDecode, OtherColourTypesBecomeRgbOrRgba) {
  // Grey without alpha: RGB with equal channels, alpha read as 1.
  std::vector<uint8_t> grey = {0, 51, 102, 255};  // 2 x 2, top row first
  std::vector<uint8_t> png = rawEncode(2, 2, SPNG_COLOR_TYPE_GRAYSCALE, grey);
  TexturePtr t = decodePng(png.data(), png.size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->format(), TextureFormat::RGB8);
  // Texture (1, 0) is the lower right pixel, the fourth byte given: 255. Texture (1, 1) is the
  // upper right, the second byte: 51 / 255 = 0.2.
  EXPECT_EQ(t->getPixel(1, 0), Colour::white());
  EXPECT_EQ(t->getPixel(1, 1), Colour(0.2f, 0.2f, 0.2f, 1));

  // Grey with alpha: RGBA.
  std::vector<uint8_t> greyAlpha = {0, 0, 255, 128};  // 2 x 1
  png = rawEncode(2, 1, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, greyAlpha);
  t = decodePng(png.data(), png.size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->format(), TextureFormat::RGBA8);
  EXPECT_EQ(t->getPixel(0, 0), Colour::clear());
  EXPECT_EQ(t->getPixel(1, 0), Colour(1, 1, 1, 128 / 255.0f));

  // 16 bits a channel: the high byte is kept. (libspng takes host order.)
  const uint16_t channels[3] = {0xFFFF, 0x80FF, 0x00FF};  // 1 x 1
  std::vector<uint8_t> deep(sizeof channels);
  std::memcpy(deep.data(), channels, sizeof channels);
  png = rawEncode(1, 1, SPNG_COLOR_TYPE_TRUECOLOR, deep, 16);
  t = decodePng(png.data(), png.size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->format(), TextureFormat::RGB8);
  EXPECT_EQ(t->data()[0], 255);
  EXPECT_EQ(t->data()[1], 128);
  // This channel tells keeping the high byte from rounding: 0x00FF scaled to 8 bits is about 0.99
  // and would round to 1.
  EXPECT_EQ(t->data()[2], 0);
}

TEST(PngDecode, InterlacedFilesDecodeWithRowsInPlace) {
  // At 9 x 7 all seven Adam7 passes hold pixels, and the ninth column runs past the 8 x 8 pattern,
  // so a row or column put in the wrong place changes the bytes.
  const int w = 9, h = 7;
  Texture t = patterned(w, h, TextureFormat::RGBA8);
  std::vector<uint8_t> topFirst;
  // Goes from the texture's top row, y = 6, down to 0, because rawEncode takes rows top first.
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = t.data() + static_cast<size_t>(y) * w * 4;
    topFirst.insert(topFirst.end(), row, row + w * 4);
  }
  std::vector<uint8_t> png = rawEncode(w, h, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, topFirst, 8, true);
  std::string error;
  TexturePtr back = decodePng(png.data(), png.size(), &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(bytesOf(*back), bytesOf(t));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit. The mask 0u - (c & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A PNG signature and a correct IHDR claiming width x height, then nothing.
std::vector<uint8_t> headerOnly(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the high byte first: 16000 is 0x3E80 and becomes 0, 0, 0x3E, 0x80.
  for (uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(v >> s));
  }
  // The rest of IHDR: 8 bits a channel, colour type 6 (RGBA), then compression, filter and
  // interlace methods, all 0.
  png.insert(png.end(), {8, 6, 0, 0, 0});
  // A chunk's checksum covers its type and data but not its length. It starts after 8 signature
  // and 4 length bytes, at 12, and runs over 4 + 13 = 17 bytes.
  uint32_t crc = crc32(png.data() + 12, 17);
  for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
  return png;
}

TEST(PngDecode, BadDataGivesNullAndAReasonNeverACrash) {
  std::vector<uint8_t> good = encodePng(patterned(40, 30, TextureFormat::RGBA8));
  std::vector<uint8_t> badCrc = good;
  badCrc[20] ^= 0x40;  // inside IHDR's width
  std::vector<uint8_t> badData = good;
  for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) badData[i] ^= 0x5A;
  // The fixed seed makes the noise the same on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());

  // The "absurd size" file is 33 bytes long but claims 16000 * 16000 * 4 = 1,024,000,000 bytes of
  // pixels. Its header checksum is right, so the refusal cannot come from there, and no exception
  // may escape, a failed allocation included.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"noise", noise},
      {"signature only", {137, 80, 78, 71, 13, 10, 26, 10}},
      {"header only", headerOnly(40, 30)},
      {"truncated", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"bad header checksum", badCrc},
      {"damaged image data", badData},
      {"absurd size", headerOnly(16000, 16000)},
      {"zero width", headerOnly(0, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    TexturePtr t;
    EXPECT_NO_THROW(t = decodePng(c.bytes.data(), c.bytes.size(), &error));
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_NO_THROW(t = decodePng(c.bytes.data(), c.bytes.size()));  // no error text wanted
    EXPECT_EQ(t, nullptr);
  }
  EXPECT_EQ(decodePng(nullptr, 0), nullptr);
}

// Where the chunk of that type last starts in a PNG, or npos.
size_t lastChunk(const std::vector<uint8_t>& png, const char* type) {
  size_t found = std::string::npos;
  // Starts after the 8-byte signature. A chunk is length, type, data and checksum, so it takes 12
  // bytes plus its data, and the loop condition keeps the eight bytes read here inside the file.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                            uint32_t{png[at + 2]} << 8 | png[at + 3];
    // Later matches overwrite earlier ones, which matters because image data may be split over
    // several IDAT chunks.
    if (std::memcmp(&png[at + 4], type, 4) == 0) found = at;
    at += 12 + length;
  }
  return found;
}

// The decoder stops reading after the last row; what comes after it must be
// whole too, or a damaged or cut-off file passes as good.
TEST(PngDecode, DamageAfterTheLastRowIsAnError) {
  const std::vector<uint8_t> good = encodePng(patterned(40, 30, TextureFormat::RGBA8));
  // The undamaged file must decode first, or the refusals below would prove nothing.
  ASSERT_NE(decodePng(good.data(), good.size()), nullptr);
  const size_t idat = lastChunk(good, "IDAT");
  const size_t iend = lastChunk(good, "IEND");
  ASSERT_NE(idat, std::string::npos);
  // IEND has no data and so takes exactly 12 bytes. Being last in the file also keeps the index
  // iend + 5 below in range.
  ASSERT_EQ(iend + 12, good.size());
  std::vector<uint8_t> badIdatCrc = good, badIend = good;
  badIdatCrc[iend - 1] ^= 0x01;  // the image data's checksum ends where IEND starts
  badIend[iend + 5] ^= 0x01;     // "IEND" itself
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"wrong checksum of the last image data", badIdatCrc},
      {"damaged end chunk", badIend},
      {"no end chunk", {good.begin(), good.begin() + static_cast<long>(iend)}},
      {"cut before the last checksum", {good.begin(), good.begin() + static_cast<long>(iend - 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(decodePng(c.bytes.data(), c.bytes.size(), &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// The standard conformance set: every valid file decodes, every file that
// the set marks broken ("x...") is refused.
TEST(PngDecode, TheConformanceSetDecodesItsValidFilesAndRefusesTheBrokenOnes) {
  const fs::path suite = fs::path(PINDORA_SOURCE_DIR) / ".." / "shared" / "testdata" / "pngsuite";
  if (!fs::is_directory(suite)) GTEST_SKIP() << "no conformance set at " << suite;
  int files = 0;
  for (const auto& e : fs::directory_iterator(suite)) {
    if (e.path().extension() != ".png") continue;
    ++files;
    const std::string name = e.path().filename().string();
    std::string error;
    TexturePtr t = loadPng(e.path().string(), &error);
    if (name[0] == 'x') {
      EXPECT_EQ(t, nullptr) << name << " is broken but decoded";
    } else {
      EXPECT_NE(t, nullptr) << name << ": " << error;
    }
  }
  // Keeps an almost empty folder from passing, since the loop would then have checked next to
  // nothing.
  EXPECT_GT(files, 100);
}

class PngFiles : public ::testing::Test {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    // Sorted because directory_iterator gives entries in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Must stay above dir_: members are initialised in the order they are declared, and dir_ is
  // taken from temp_.
  test::TempDir temp_{"pindora-png"};
  const fs::path& dir_ = temp_.path();
};

TEST_F(PngFiles, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  const std::string path = (dir_ / "CutePicture.png").string();
  std::string error;
  ASSERT_TRUE(savePng(patterned(8, 8, TextureFormat::RGB8), path, &error)) << error;
  // Differs from the first picture in size and format, so anything left of the old file would
  // show.
  Texture second = patterned(20, 10, TextureFormat::RGBA8);
  ASSERT_TRUE(savePng(second, path, &error, {true})) << error;
  EXPECT_EQ(names(), std::vector<std::string>{"CutePicture.png"});
  TexturePtr back = loadPng(path, &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->width(), 20);
  EXPECT_EQ(bytesOf(*back), bytesOf(second));
  EXPECT_EQ(back->name(), path);
}

TEST_F(PngFiles, FailuresNameTheFile) {
  // The parent folder does not exist, and savePng has to fail rather than create it.
  const std::string missingDir = (dir_ / "no-such-folder" / "a.png").string();
  std::string error;
  EXPECT_FALSE(savePng(patterned(4, 4, TextureFormat::RGBA8), missingDir, &error));
  EXPECT_NE(error.find(missingDir), std::string::npos) << error;

  error.clear();
  const std::string missing = (dir_ / "missing.png").string();
  EXPECT_EQ(loadPng(missing, &error), nullptr);
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  const std::string junk = (dir_ / "junk.png").string();
  std::ofstream(junk) << "not a png";
  error.clear();
  EXPECT_EQ(loadPng(junk, &error), nullptr);
  EXPECT_NE(error.find(junk), std::string::npos) << error;
  // Only the file the test wrote itself is there: the failed save and the failed loads left
  // nothing behind.
  EXPECT_EQ(names(), std::vector<std::string>{"junk.png"});
}

}  // namespace
}  // namespace pindora
