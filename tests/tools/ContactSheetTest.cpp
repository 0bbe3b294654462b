/*
 * Writes small sets of flat-coloured pictures to disk, has the contact sheet made from them and
 * reads the result back. Sample points in the sheet show whether each picture landed in its own
 * cell, and a set with one picture removed shows how the failure is reported.
 */
#include "ContactSheet.h"

#include <gtest/gtest.h>

#include <fstream>

#include "LevelBuild.h"

namespace lb = levelbuild;
namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 7;  // a second row, started but not full

// Neighbouring levels differ by 30 in red, far beyond the tolerance of 1, so a picture in the
// wrong cell is noticed. Level index 6 gives 180, which still fits a byte.
std::uint8_t shade(int level) {
  return std::uint8_t(30 * level);
}

// A content folder listing the levels and a folder of flat-coloured pictures.
fs::path makeSet(const std::string& name) {
  const fs::path root = fs::path(LEVELBUILD_TEST_OUT) / name;
  // Clears what an earlier run left, so an old sheet or picture cannot affect the result.
  fs::remove_all(root);
  fs::create_directories(root / "content/levels");
  fs::create_directories(root / "pictures");
  nlohmann::json levels = nlohmann::json::array();
  for (int i = 0; i < kLevels; ++i) {
    levels.push_back({{"index", i}, {"name", "Level " + std::to_string(i + 1)}});
    lb::Image picture(512, 384);
    for (std::size_t p = 0; p < picture.rgba.size(); p += 4) {
      picture.rgba[p] = shade(i), picture.rgba[p + 1] = 200, picture.rgba[p + 2] = 100;
      picture.rgba[p + 3] = 255;
    }
    char file[32];
    // Indexes count from 0 but names and files from 1: index 6 is "Level 7" in level-07.png.
    std::snprintf(file, sizeof file, "level-%02d.png", i + 1);
    lb::writePng(picture, root / "pictures" / file);
  }
  // The temporary stream closes at the end of this statement, so the list is on disk before the
  // function returns.
  std::ofstream(root / "content/levels/levels.json") << nlohmann::json{{"levels", levels}};
  return root;
}

TEST(ContactSheet, LaysThePicturesOutInRowsOfSixWithTheirNumbers) {
  const fs::path root = makeSet("sheet");
  lb::writeContactSheet(root / "content", root / "pictures", root / "sheet.png");
  const lb::Image sheet = lb::readPng(root / "sheet.png");
  // 6 columns of 256 + 18, 2 rows of 192 + 30 + 18, and a margin of 18.
  ASSERT_EQ(sheet.width, 18 + 6 * 274);
  ASSERT_EQ(sheet.height, 18 + 2 * 240);
  for (int i = 0; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    // The middle of the cell's picture: index 6 wraps to column 0 of the second row, at x 146, row
    // 354.
    const int x = 18 + (i % 6) * 274 + 128, row = 18 + (i / 6) * 240 + 96;
    EXPECT_NEAR(sheet.at(x, row)[0], shade(i), 1);
    EXPECT_NEAR(sheet.at(x, row)[1], 200, 1);
  }
  // The label under the first picture is ink on the light background; the
  // cell after the last picture is empty.
  int ink = 0;
  for (int row = 18 + 192; row < 18 + 222; ++row) {
    // The background's red is 0xff, so red below 150 in the 30 rows under the picture counts as
    // label ink.
    for (int x = 18; x < 18 + 256; ++x) ink += sheet.at(x, row)[0] < 150;
  }
  EXPECT_GT(ink, 50);
  // Second column of the second row, where an eighth picture would be.
  const std::uint8_t* empty = sheet.at(18 + 274 + 128, 18 + 240 + 96);
  EXPECT_EQ(empty[0], 0xff);
  EXPECT_EQ(empty[1], 0xf3);
}

TEST(ContactSheet, AMissingPictureNamesItsLevelAndKeepsTheLastSheet) {
  const fs::path root = makeSet("missing");
  lb::writeContactSheet(root / "content", root / "pictures", root / "sheet.png");
  const auto before = fs::file_size(root / "sheet.png");
  fs::remove(root / "pictures/level-07.png");
  try {
    lb::writeContactSheet(root / "content", root / "pictures", root / "sheet.png");
    // FAIL leaves the test at once, and it throws no LevelError, so the handler below sees only
    // the builder's own error.
    FAIL() << "a sheet without level 7 was written";
  } catch (const lb::LevelError& e) {
    EXPECT_NE(std::string(e.what()).find("level 7: no finished picture"), std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("level-07.png"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fs::file_size(root / "sheet.png"), before);
  EXPECT_THROW(lb::writeContactSheet(root / "nowhere", root / "pictures", root / "sheet.png"),
               lb::LevelError);
}

}  // namespace
