// The animated WebP writer: frames decode back in order with their
// durations and rows the right way up, and misuse gives an empty result
// with a reason rather than a broken file.

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <vector>

#include "export/AnimationWriter.h"

namespace pindora {
namespace {

Texture filled(int w, int h, const Colour& bottom, const Colour& top) {
  Texture t(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t.setPixel(x, y, y < h / 2 ? bottom : top);
  }
  return t;
}

TEST(AnimationWriter, FramesComeBackInOrderUprightWithTheirDurations) {
  AnimationWriter writer(64, 48);
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  ASSERT_TRUE(writer.add(filled(64, 48, red, blue), 500)) << writer.error();
  ASSERT_TRUE(writer.add(filled(64, 48, green, blue), 100)) << writer.error();
  std::vector<uint8_t> bytes = writer.finish();
  ASSERT_FALSE(bytes.empty()) << writer.error();

  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions o;
  WebPAnimDecoderOptionsInit(&o);
  o.color_mode = MODE_RGBA;
  WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &o);
  ASSERT_NE(dec, nullptr);
  std::vector<int> ends;
  std::vector<std::vector<uint8_t>> frames;
  uint8_t* buf = nullptr;
  int ts = 0;
  while (WebPAnimDecoderGetNext(dec, &buf, &ts)) {
    ends.push_back(ts);
    frames.emplace_back(buf, buf + 64 * 48 * 4);
  }
  WebPAnimDecoderDelete(dec);
  EXPECT_EQ(ends, (std::vector<int>{500, 600}));
  ASSERT_EQ(frames.size(), 2u);
  // The decoder's first row is the top one: blue; its last is the bottom.
  auto near = [](const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 16 && std::abs(p[1] - g) < 16 && std::abs(p[2] - b) < 16;
  };
  EXPECT_TRUE(near(&frames[0][0], 0, 0, 255));
  EXPECT_TRUE(near(&frames[0][(47 * 64) * 4], 255, 0, 0));
  EXPECT_TRUE(near(&frames[1][(47 * 64) * 4], 0, 255, 0));
}

TEST(AnimationWriter, MisuseGivesNoFileAndAReason) {
  struct Case {
    const char* what;
    int width;
    int frameWidth;  // 0: no frame added
    bool finishTwice;
    const char* error;
  } cases[] = {
      {"a frame of another size", 64, 32, false, "frame 0 is 32 x 48, the animation 64 x 48"},
      {"no frame", 64, 0, false, "the animation has no frames"},
      {"finished twice", 64, 64, true, "the animation is already finished"},
      {"no size", 0, 0, false, "cannot start an animation of 0 x 48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationWriter writer(c.width, 48);
    if (c.frameWidth > 0) writer.add(filled(c.frameWidth, 48, {1, 1, 1, 1}, {0, 0, 0, 1}), 100);
    std::vector<uint8_t> bytes = writer.finish();
    if (c.finishTwice) {
      EXPECT_FALSE(bytes.empty());
      bytes = writer.finish();
    }
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(writer.error(), c.error);
  }
}

}  // namespace
}  // namespace pindora
