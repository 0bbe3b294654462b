#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/texture.h"

namespace pindora {
namespace {

TEST(ColourType, EqualityToleranceAndUnclampedBlend) {
  EXPECT_EQ(Colour::white(), (Colour{1, 1, 1, 1}));
  EXPECT_EQ(Colour::white(), (Colour{1, 1, 1, 1 - 5e-6f}));
  EXPECT_NE(Colour::white(), (Colour{1, 1, 1, 1 - 2e-5f}));
  Colour c = blend(Colour::black(), Colour::white(), 1.5f);
  EXPECT_FLOAT_EQ(c.r, 1.5f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST(TextureStore, ChannelsClampAndRoundTo256Steps) {
  struct Case {
    float in;
    float out;
  };
  const Case cases[] = {{-0.2f, 0}, {0, 0}, {0.5f, 128 / 255.0f},     {0.499f, 127 / 255.0f},
                        {1, 1},     {7, 1}, {1 / 255.0f, 1 / 255.0f}, {0.0019f, 0}};
  Texture t(2, 2);
  for (auto c : cases) {
    t.setPixel(1, 1, {c.in, c.in, c.in, c.in});
    Colour r = t.getPixel(1, 1);
    EXPECT_FLOAT_EQ(r.r, c.out) << c.in;
    EXPECT_FLOAT_EQ(r.a, c.out) << c.in;
  }
  Texture rgb(1, 1, TextureFormat::RGB8);
  rgb.setPixel(0, 0, {0.2f, 0.4f, 0.6f, 0.1f});
  EXPECT_FLOAT_EQ(rgb.getPixel(0, 0).a, 1.0f);  // RGB reads alpha as 1
}

TEST(TextureStore, RoundingIsToTheNearestStepRightAtEveryHalfway) {
  // In single precision 0.8333333135 * 255 comes out as 212.5 and would round
  // up, though the value lies below the halfway point.
  EXPECT_EQ(toByte(0.8333333135f), 212);
  // The floats on both sides of every halfway point between two steps.
  for (int k = 0; k < 255; ++k) {
    const float mid = static_cast<float>((k + 0.5) / 255.0);
    for (float v : {std::nextafter(mid, 0.0f), mid, std::nextafter(mid, 1.0f)}) {
      const int nearest = static_cast<double>(v) * 255.0 < k + 0.5 ? k : k + 1;
      EXPECT_EQ(toByte(v), nearest) << "step " << k << ", value " << v;
    }
  }
}

TEST(TextureStore, BlocksAreRowsFromTheBottomAndMarkTheirRectangle) {
  Texture t(8, 6);
  t.upload();
  EXPECT_EQ(t.takeUploadRect(), (Rect{0, 0, 8, 6}));  // a new texture uploads whole
  std::vector<Colour> px(3 * 2);
  for (int i = 0; i < 6; ++i) px[i] = {i / 10.0f, 0, 0, 1};
  t.setPixels(5, 4, 3, 2, px);  // touches the top-right corner exactly
  EXPECT_FLOAT_EQ(t.getPixel(5, 4).r, toByte(0.0f) / 255.0f);
  EXPECT_FLOAT_EQ(t.getPixel(7, 4).r, toByte(0.2f) / 255.0f);
  EXPECT_FLOAT_EQ(t.getPixel(5, 5).r, toByte(0.3f) / 255.0f);
  EXPECT_FLOAT_EQ(t.getPixel(7, 5).r, toByte(0.5f) / 255.0f);
  EXPECT_EQ(t.data()[(5 * 8 + 7) * 4], toByte(0.5f));  // index x + y * width
  auto back = t.getPixels(5, 4, 3, 2);
  EXPECT_EQ(back[4], px[4]);
  // Nothing is visible to the backend until the upload.
  EXPECT_TRUE(t.takeUploadRect().empty());
  t.setPixel(0, 0, Colour::white());
  t.upload();
  EXPECT_EQ(t.takeUploadRect(), (Rect{0, 0, 8, 6}));
  EXPECT_TRUE(t.takeUploadRect().empty());
  t.setPixel(2, 1, Colour::white());
  t.upload();
  EXPECT_EQ(t.takeUploadRect(), (Rect{2, 1, 1, 1}));
}

// The pulse overlay and the undo both follow what strokes write to the
// picture: one taking the written rectangle must leave the other's.
TEST(TextureStore, EachObserverTakesItsOwnWrittenRectangle) {
  Texture t(8, 6);
  const Texture::ObserverId pulse = Texture::newObserver(), undo = Texture::newObserver();
  EXPECT_EQ(t.takeWrittenRect(pulse), (Rect{0, 0, 8, 6}));  // all of it at first
  EXPECT_EQ(t.takeWrittenRect(undo), (Rect{0, 0, 8, 6}));
  t.setPixel(2, 1, Colour::white());
  EXPECT_EQ(t.takeWrittenRect(pulse), (Rect{2, 1, 1, 1}));
  EXPECT_TRUE(t.takeWrittenRect(pulse).empty());
  t.setPixel(5, 4, Colour::white());
  EXPECT_EQ(t.takeWrittenRect(undo), (Rect{2, 1, 4, 4}));
  EXPECT_EQ(t.takeWrittenRect(pulse), (Rect{5, 4, 1, 1}));
  // An observer made after the others, wherever it lives, starts with all.
  EXPECT_EQ(t.takeWrittenRect(Texture::newObserver()), (Rect{0, 0, 8, 6}));
}

}  // namespace
}  // namespace pindora

namespace pindora {
namespace {

// A blank sheet smaller than the picture once wrote past its pixels: every
// block operation keeps to the texture in every build, whatever it is given.
TEST(TextureBounds, BlocksTakeOnlyThePartInsideTheTexture) {
  Texture t(4, 3);
  std::vector<Colour> white(8 * 8, Colour::white());

  t.setPixels(2, 1, 8, 8, white);  // runs past the top-right corner
  EXPECT_EQ(t.getPixel(3, 2), Colour::white());
  EXPECT_EQ(t.getPixel(1, 1), Colour::clear());
  EXPECT_EQ(t.getPixel(2, 0), Colour::clear());
  t.setPixels(-6, -6, 8, 8, white);  // only (0..1, 0..1) lies inside
  EXPECT_EQ(t.getPixel(1, 1), Colour::white());
  EXPECT_EQ(t.getPixel(2, 0), Colour::clear());
  t.setPixels(INT32_MAX - 2, 0, 8, 1, white);  // a far corner must not wrap round
  t.setPixels(0, 0, 4, 3, std::span<const Colour>(white).first(5));  // fewer pixels than the block
  t.setPixels(0, 0, -1, 3, white);
  EXPECT_EQ(t.getPixel(3, 0), Colour::clear());

  std::vector<Colour> out(4 * 4, Colour::black());
  t.getPixels(2, 1, 4, 4, out);                // outside reads as clear
  EXPECT_EQ(out[0], Colour::white());          // (2, 1)
  EXPECT_EQ(out[2], Colour::clear());          // x = 4 lies outside
  EXPECT_EQ(out[1 * 4 + 1], Colour::white());  // (3, 2)
  EXPECT_EQ(out[3 * 4 + 3], Colour::clear());
  std::vector<Colour> small(2, Colour::black());
  t.getPixels(0, 0, 4, 3, small);  // a span too small is not written past
  EXPECT_EQ(t.getPixel(-1, 0), Colour::clear());
  t.setPixel(4, 0, Colour::white());
  t.setPixel(0, -1, Colour::white());

  Texture big(6, 5), rgb(4, 3, TextureFormat::RGB8);
  big.setPixel(5, 4, Colour::white());
  big.setPixel(1, 1, Colour::blue());
  t.copyFrom(big);  // the overlap of another size
  EXPECT_EQ(t.getPixel(1, 1), Colour::blue());
  rgb.copyFrom(big);
  EXPECT_EQ(rgb.getPixel(1, 1), Colour::blue());
  big.copyFrom(t);
  EXPECT_EQ(big.getPixel(5, 4), Colour::white());  // outside the smaller one: kept
}

}  // namespace
}  // namespace pindora
