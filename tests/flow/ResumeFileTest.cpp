// The file of the picture in progress: what is written reads back whole, a
// file that is not a whole state of this game is refused with its reason,
// and the writer's thread keeps the order of saves and removals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "flow/ResumeFile.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

// A valid state whose parts agree: level 2 of 10, two masks with two pixel counts, and stencil 1
// within them. The refusal cases each spoil one part of it, so a new field needs a valid value
// here.
PictureState sample() {
  PictureState s;
  s.level = 2;
  s.levelCount = 10;
  s.maskNames = {"levels/03/stencil0.png", "levels/03/stencil1.png"};
  s.openPixels = {1200, 3400};
  s.stencil = 1;
  s.width = 3;
  s.height = 2;
  s.brush = 3;
  s.colour = {0.2f, 0.4f, 0.6f, 1};
  s.gradient = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  s.collected = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  s.unpaid = {{0, 0, 1, 1}};
  s.payout = true;
  std::vector<uint8_t> picture, card;
  // 24 bytes are 3 x 2 pixels of 4 bytes. The two patterns differ, so swapping picture and card
  // would fail the comparison.
  for (int i = 0; i < 24; ++i) {
    picture.push_back(static_cast<uint8_t>(i * 7));
    card.push_back(static_cast<uint8_t>(255 - i));
  }
  s.picture = std::make_shared<const std::vector<uint8_t>>(picture);
  s.card = std::make_shared<const std::vector<uint8_t>>(card);
  return s;
}

TEST(ResumeFile, AStateReadsBackWhole) {
  const PictureState s = sample();
  PictureState back;
  std::string error;
  ASSERT_TRUE(decodePictureState(encodePictureState(s), back, &error)) << error;
  EXPECT_EQ(back.level, s.level);
  EXPECT_EQ(back.levelCount, s.levelCount);
  EXPECT_EQ(back.maskNames, s.maskNames);
  EXPECT_EQ(back.openPixels, s.openPixels);
  EXPECT_EQ(back.stencil, s.stencil);
  EXPECT_EQ(back.width, s.width);
  EXPECT_EQ(back.height, s.height);
  EXPECT_EQ(back.brush, s.brush);
  EXPECT_EQ(back.colour, s.colour);
  EXPECT_EQ(back.gradient, s.gradient);
  EXPECT_EQ(back.collected, s.collected);
  EXPECT_EQ(back.unpaid, s.unpaid);
  EXPECT_EQ(back.payout, s.payout);
  // Compared by content, because decoding fills buffers of its own and the pointers differ.
  EXPECT_EQ(*back.picture, *s.picture);
  EXPECT_EQ(*back.card, *s.card);
}

TEST(ResumeFile, RefusesWhatIsNotAWholeStateWithItsReason) {
  // Changes the sample before encoding, so the check sum fits the changed data and the refusal has
  // to come from the check of the value itself.
  auto with = [](auto change) {
    PictureState s = sample();
    change(s);
    return encodePictureState(s);
  };
  std::vector<uint8_t> flipped = encodePictureState(sample());
  // Changed after encoding, so the stored check sum no longer fits the bytes.
  flipped[flipped.size() - 10] ^= 1;
  std::vector<uint8_t> longer = encodePictureState(sample());
  longer.push_back(0);
  std::vector<uint8_t> otherFormat = encodePictureState(sample());
  // The refusal must name format 9, so this byte belongs to the format number, and the format is
  // judged before a check sum could be blamed.
  otherFormat[8] = 9;
  // The last field is only a part of the message looked for. Level 10 of 10 is one past the last
  // index, as is stencil 2 with two masks; width 4 asks for 4 x 2 x 4 = 32 bytes where 24 are
  // held.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "not a picture in progress"},
      {"a flipped bit", flipped, "check sum"},
      {"a byte more", longer, "check sum"},
      {"another format", otherFormat, "format 9"},
      {"a level past the count", with([](PictureState& s) { s.level = 10; }), "level 10"},
      {"a stencil past the masks", with([](PictureState& s) { s.stencil = 2; }), "stencil 2"},
      {"pixels of another size", with([](PictureState& s) { s.width = 4; }), "picture holds 24"},
      {"no brush", with([](PictureState& s) { s.brush = 7; }), "brush 7"},
      {"a huge picture", with([](PictureState& s) { s.height = 100000; }), "out of range"},
      {"a colour that is no number",
       with([](PictureState& s) { s.gradient[0].g = std::numeric_limits<float>::quiet_NaN(); }),
       "not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureState out = sample();
    // Differs from the sample's 2, so a decoder that fills the output before all its checks have
    // passed is caught below.
    out.level = 7;
    std::string error;
    EXPECT_FALSE(decodePictureState(c.bytes, out, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(out.level, 7) << "a refused file changes nothing";
  }
}

TEST(ResumeFile, TheWriterKeepsTheOrderAndSaysWhatFailed) {
  test::TempDir tmp("pindora-resume");
  const std::string path = resumePath(tmp.path().string());
  {
    ResumeWriter w(path);
    w.save(sample());
    // Saving happens on the writer's thread, so the file may be read only after flush has waited
    // for it.
    w.flush();
    std::string error;
    auto back = readPictureState(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back->card, *sample().card);
    // A removal after a save wins, and a save after a removal.
    w.save(sample());
    w.remove();
    w.flush();
    EXPECT_FALSE(fs::exists(path));
    // The file is already gone; this queues a removal ahead of a save that has to win.
    w.remove();
    PictureState later = sample();
    // The other saves hold stencil 1, so a 0 read back proves that this last one reached the file.
    later.stencil = 0;
    w.save(later);
    // Going away, it finishes what it was asked.
  }
  std::string error;
  auto back = readPictureState(path, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->stencil, 0);
  EXPECT_EQ(error, "");
  // A missing file and a refused one both give no state; only the error text tells them apart.
  EXPECT_FALSE(readPictureState(resumePath(tmp.file("none")), &error));
  EXPECT_EQ(error, "") << "no file is no error";

  // A folder that cannot hold the file: the failure is kept for the game to say.
  std::ofstream(tmp.file("plain")) << "x";
  // The parent folder named here is a plain file, so nothing can be created below it.
  ResumeWriter blocked(resumePath(tmp.file("plain")));
  blocked.save(sample());
  blocked.flush();
  // Taking the error also clears it, so the second call returns an empty text.
  const std::string failure = blocked.takeError();
  EXPECT_NE(failure.find("plain"), std::string::npos) << failure;
  EXPECT_EQ(blocked.takeError(), "");
}

}  // namespace
}  // namespace pindora
