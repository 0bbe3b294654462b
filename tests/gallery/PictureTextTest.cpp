/*
 * Checks the text form of a picture: the bytes of a PNG file as decimal numbers with one blank
 * between neighbours. Plain byte lists go through writePictureText and readPictureText first, then
 * a whole texture through encodePictureText and decodePictureText, which add the PNG step. The
 * last tests feed in malformed texts, and numbers that are well formed but hold no PNG, and check
 * that both are refused with a message.
 */
#include "gallery/PictureText.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/png.h"

namespace pindora {
namespace {

TEST(PictureText, WritesEachByteAsADecimalJoinedByOneBlank) {
  const std::vector<uint8_t> bytes = {137, 80, 78, 71, 13, 10, 26, 10, 0, 9, 99, 100, 255};
  EXPECT_EQ(writePictureText(bytes), "137 80 78 71 13 10 26 10 0 9 99 100 255");
  EXPECT_EQ(writePictureText(std::vector<uint8_t>{7}), "7");
  EXPECT_EQ(writePictureText({}), "");
}

TEST(PictureText, EveryByteValueRoundTrips) {
  std::vector<uint8_t> bytes(256 * 3);
  // The cast wraps at 256, so the 768 bytes hold each value three times: index 300 becomes 44.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  std::mt19937 rng(7);
  std::shuffle(bytes.begin(), bytes.end(), rng);
  std::vector<uint8_t> back;
  std::string error;
  ASSERT_TRUE(readPictureText(writePictureText(bytes), back, &error)) << error;
  EXPECT_EQ(back, bytes);
}

TEST(PictureText, APictureRoundTripsByteForByteAndPixelForPixel) {
  Texture picture(512, 384);
  std::mt19937 rng(3);
  for (size_t i = 0; i < picture.byteSize(); ++i) picture.data()[i] = static_cast<uint8_t>(rng());
  const std::string text = encodePictureText(picture);
  // A search from the end that may start no later than 0 can match only at 0, so this tests the
  // beginning of the text.
  ASSERT_EQ(text.rfind("137 80 78 71 13 10 26 10 ", 0), 0u);
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(text.find("  "), std::string::npos);

  std::vector<uint8_t> png;
  ASSERT_TRUE(readPictureText(text, png, nullptr));
  EXPECT_EQ(writePictureText(png), text);
  std::string error;
  TexturePtr back = decodePictureText(text, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->width(), 512);
  ASSERT_EQ(back->height(), 384);
  EXPECT_TRUE(std::equal(back->data(), back->data() + back->byteSize(), picture.data()));
}

TEST(PictureText, TextsThatAreNotPictureTextsAreRefused) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "piece 1 is empty"},
      {"1  2", "piece 2 is empty"},
      {"1 2 ", "piece 3 is empty"},
      {" 1", "piece 1 is empty"},
      {"1 256", "piece 2 is not a number from 0 to 255"},
      {"1 2 1000", "piece 3 is not a number from 0 to 255"},
      {"-1", "piece 1 is not a number"},
      {"12a", "piece 1 is not a number"},
      {"1\n2", "piece 1 is not a number"},
      {"1,2", "piece 1 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Starts with a byte in it, so the last check proves that a refused text empties the output.
    std::vector<uint8_t> out = {1};
    std::string error;
    EXPECT_FALSE(readPictureText(c.text, out, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(out.empty());
  }
}

TEST(PictureText, AWellFormedTextThatIsNoPngDoesNotDecode) {
  std::string error;
  // All ten pieces are valid numbers, so this one gets past the text step and fails as a PNG.
  EXPECT_FALSE(decodePictureText("137 80 78 71 13 10 26 10 0 0", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(decodePictureText("hello", &error));
  EXPECT_EQ(error, "not a picture text: piece 1 is not a number");
}

}  // namespace
}  // namespace pindora
