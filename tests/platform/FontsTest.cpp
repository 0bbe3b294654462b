// Fonts named by a path that is not where this system keeps them are found
// by their file name through fontconfig; an unknown one is still an error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/assets.h"
#include "platform/fonts.h"

namespace pindora {
namespace {

TEST(Fonts, AFontOutsideTheContentIsFoundByItsFileName) {
  // fonts-dejavu-core is one of the game's packages.
  const std::string file = systemFontFile("DejaVuSans.ttf");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::filesystem::path(file).filename(), "DejaVuSans.ttf");
  EXPECT_TRUE(std::filesystem::is_regular_file(file));

  Assets assets({});  // no content folders at all
  std::string error;
  FontPtr font = assets.font("fonts/elsewhere/DejaVuSans.ttf", &error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->path, file);

  EXPECT_FALSE(assets.font("fonts/NoSuchFont.ttf", &error));
  EXPECT_EQ(error, "font 'fonts/NoSuchFont.ttf' not found in the content folders");
  EXPECT_EQ(systemFontFile(""), "");
}

}  // namespace
}  // namespace pindora
