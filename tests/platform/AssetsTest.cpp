// Textures from files: read when their pixels are first needed, shared
// across scene builds while nobody writes them, clean again after a write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/png.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

std::string writeCard(const std::string& dir) {
  Texture card(8, 4);
  card.setPixels(std::vector<Colour>(32, Colour::white()));
  card.setPixel(2, 1, {1, 0, 0, 1});
  EXPECT_TRUE(savePng(card, dir + "/card.png"));
  return dir + "/card.png";
}

TEST(Assets, TexturesAreReadOnFirstUseAndSharedUntilWritten) {
  const std::string dir = test::makeTempDir();
  writeCard(dir);
  Assets assets({dir});
  assets.beginSceneBuild();
  TexturePtr t = assets.texture("card.png", nullptr);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 8);
  EXPECT_EQ(t->height(), 4);
  EXPECT_FALSE(t->loaded());
  // A copy of an unread texture stays unread.
  Texture copy(*t);
  EXPECT_FALSE(copy.loaded());
  EXPECT_EQ(t->getPixel(2, 1), (Colour{1, 0, 0, 1}));
  EXPECT_TRUE(t->loaded());
  EXPECT_EQ(copy.getPixel(2, 1), (Colour{1, 0, 0, 1}));

  // Read but not written: the next build gets the very same texture.
  assets.beginSceneBuild();
  EXPECT_EQ(assets.texture("card.png", nullptr), t);
  EXPECT_TRUE(t->pristine());

  // Every way of writing counts, and the next build starts clean.
  const std::vector<std::function<void(Texture&)>> writes = {
      [](Texture& x) { x.setPixel(2, 1, Colour::blue()); },
      [](Texture& x) { x.setPixels(0, 0, 1, 1, std::vector<Colour>{Colour::blue()}); },
      [](Texture& x) { x.data()[(1 * 8 + 2) * 4 + 2] = 255; },
      [](Texture& x) { x.copyFrom(Texture(8, 4)); },
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    TexturePtr before = assets.texture("card.png", nullptr);
    writes[i](*before);
    EXPECT_FALSE(before->pristine());
    assets.beginSceneBuild();
    TexturePtr after = assets.texture("card.png", nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->getPixel(2, 1), (Colour{1, 0, 0, 1}));
    EXPECT_EQ(after->getPixel(0, 0), Colour::white());
  }
}

TEST(Assets, AFileDamagedPastItsHeaderGivesClearPixelsAndOneError) {
  const std::string dir = test::makeTempDir();
  const std::string path = writeCard(dir);
  Assets assets({dir});
  TexturePtr t = assets.texture("card.png", nullptr);
  ASSERT_TRUE(t);
  // Damaged after it was first read: the image data is cut off.
  std::filesystem::resize_file(path, 40);
  std::vector<std::string> lines;
  setLogSink([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) lines.push_back(text);
  });
  Colour c = t->getPixel(2, 1);
  setLogSink(nullptr);
  EXPECT_EQ(c, Colour::clear());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("card.png"), std::string::npos) << lines[0];

  // A file that is not a PNG at all is refused when it is first asked for.
  std::ofstream(dir + "/junk.png") << "not a picture";
  std::string error;
  EXPECT_FALSE(assets.texture("junk.png", &error));
  EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace pindora
