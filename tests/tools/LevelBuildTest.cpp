#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "LevelBuild.h"

namespace lb = levelbuild;
namespace fs = std::filesystem;

namespace {

const fs::path kData = LEVELBUILD_TEST_DATA;

struct Built {
  lb::LevelSource source;
  lb::RenderedLevel rendered;
};

Built build(const fs::path& dir) {
  Built b{lb::readLevel(dir), {}};
  b.rendered = lb::renderLevel(b.source);
  return b;
}

// Rows of the images run top first; the tests name pixels by column and row.
std::uint8_t alpha(const lb::Image& image, int x, int row) {
  return image.alpha(x, row);
}

std::set<int> alphasOf(const lb::Image& image) {
  std::set<int> seen;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) seen.insert(image.rgba[i]);
  return seen;
}

TEST(LevelBuild, MaskIsOpenExactlyInsideTheShapeAndOpaqueElsewhere) {
  const Built halves = build(kData / "good/01-halves");
  const lb::Image& left = halves.rendered.masks[0];
  const lb::Image& right = halves.rendered.masks[1];

  EXPECT_EQ(alpha(left, 40, 10), 0);
  EXPECT_EQ(alpha(left, 267, 369), 0);
  EXPECT_EQ(alpha(left, 39, 100), 255);
  EXPECT_EQ(alpha(left, 100, 9), 255);
  EXPECT_EQ(alpha(left, 100, 370), 255);
  EXPECT_EQ(alpha(right, 272, 100), 0);
  // Columns 268 to 271 lie under the line: no stencil opens them, though
  // both shapes reach under it.
  for (int x = 268; x <= 271; ++x) {
    EXPECT_EQ(alpha(left, x, 100), 255) << x;
    EXPECT_EQ(alpha(right, x, 100), 255) << x;
  }
  EXPECT_EQ(halves.rendered.openPixels, (std::vector<int>{228 * 360, 228 * 360}));

  const Built disc = build(kData / "good/02-disc");
  for (const Built* level : {&halves, &disc}) {
    for (const lb::Image& mask : level->rendered.masks) {
      EXPECT_EQ(alphasOf(mask), (std::set<int>{0, 255})) << level->source.folder;
    }
  }
  // Along a curve, open means (all but) wholly inside: a pixel whose square
  // lies inside is open, one that the rim cuts by more than a sliver is not.
  const lb::Image& d = disc.rendered.masks[0];
  const double r = 140.3;
  for (int row = 0; row < d.height; ++row) {
    for (int x = 0; x < d.width; ++x) {
      const double dist = std::hypot(x + 0.5 - 256, row + 0.5 - 192);
      if (disc.rendered.lines.alpha(x, row) >= lb::kLineHides) {
        EXPECT_EQ(alpha(d, x, row), 255) << x << "," << row << " is under the line";
      } else if (dist < r - 0.75) {
        EXPECT_EQ(alpha(d, x, row), 0) << x << "," << row;
      } else if (dist > r - 0.4) {
        EXPECT_EQ(alpha(d, x, row), 255) << x << "," << row;
      }
    }
  }
}

TEST(LevelBuild, NoStencilOpensWhatTheRollerNeverReaches) {
  // The disc's surround covers the whole paint area, but the ribbon never
  // paints the texture's last column nor its top row (row 0 of the image).
  const Built disc = build(kData / "good/02-disc");
  const lb::Image& around = disc.rendered.masks[1];
  EXPECT_EQ(alpha(around, 510, 200), 0);
  EXPECT_EQ(alpha(around, 511, 200), 255);
  EXPECT_EQ(alpha(around, 100, 1), 0);
  EXPECT_EQ(alpha(around, 100, 0), 255);
}

TEST(LevelBuild, NoPaperOfTheGamesLevelsStaysWhiteForGood) {
  // Paper that no stencil opens showed as a white rim inside the frame and as
  // slivers along the lines. Now each sheet pixel beside the lines is either
  // open in a stencil or inked; what remains is the small share the check
  // allows, away from the lines.
  int levels = 0;
  for (const auto& entry : fs::directory_iterator(LEVELBUILD_GAME_LEVELS)) {
    if (!fs::exists(entry.path() / "level.json")) continue;
    ++levels;
    const Built b = build(entry.path());
    SCOPED_TRACE(b.source.folder);
    const lb::Image& blank = b.rendered.blank;
    int white = 0, outside = 0;
    for (int row = 0; row < blank.height; ++row) {
      const int y = blank.height - 1 - row;
      for (int x = 0; x < blank.width; ++x) {
        if (blank.alpha(x, row) == 0 || b.rendered.lines.alpha(x, row) >= lb::kLineHides) continue;
        bool open = false;
        for (const lb::Image& m : b.rendered.masks) open = open || m.alpha(x, row) == 0;
        if (open) continue;
        ++white;
        if (x < lb::kPaintX || y >= lb::kPaintY + lb::kPaintHeight ||
            !lb::rollerReaches(x, y, blank.width, blank.height)) {
          ++outside;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "paper beyond the roller's reach";
    EXPECT_LT(white, 0.005 * blank.width * blank.height) << "paper no stencil opens";
    EXPECT_NO_THROW(lb::checkLevel(b.source, b.rendered));
  }
  EXPECT_GT(levels, 0);
}

TEST(LevelBuild, CheckRejectsOpenPixelsNoOneCanColour) {
  // Masks made by hand, as a broken build step might leave them.
  struct Case {
    const char* what;
    const char* folder;
    int x, row;
    const char* fragment;
  };
  const Case cases[] = {
      {"under the line art", "good/01-halves", 270, 100,
       "1 open pixels lie under the line art, where no one can see whether they are coloured, "
       "at x 270 to 270, y 283 to 283"},
      {"in the last column", "good/02-disc", 511, 200, "1 open pixels lie in the picture's last"},
      {"in the top row", "good/02-disc", 100, 0, "roller never reaches, at x 100 to 100, y 383"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built b = build(kData / c.folder);
    EXPECT_NO_THROW(lb::checkLevel(b.source, b.rendered));
    b.rendered.masks[1].at(c.x, c.row)[3] = 0;
    try {
      lb::checkLevel(b.source, b.rendered);
      ADD_FAILURE() << "accepted";
    } catch (const lb::LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("stencil 1"), std::string::npos) << e.what();
    }
  }
}

TEST(LevelBuild, CoveredSideIsOpaquePaperAndOpenSideKeepsPaperColour) {
  const Built halves = build(kData / "good/01-halves");
  const lb::Image& left = halves.rendered.masks[0];
  const std::uint8_t* open = left.at(100, 100);
  const std::uint8_t* edge = left.at(271, 100);   // on the card, next to the cut
  const std::uint8_t* plain = left.at(400, 100);  // on the card, far from the cut
  EXPECT_GT(open[0], 200);                        // no dark fringe when the card is filtered
  for (const std::uint8_t* p : {edge, plain}) {
    EXPECT_GT(p[0], p[2]) << "paper is warm, not grey";
    EXPECT_GT(p[2], 150);
  }
  EXPECT_LT(edge[0] + edge[1] + edge[2], plain[0] + plain[1] + plain[2])
      << "the cut edge is shaded";

  // Covered paper must not pass for the white sheet: the card is striped.
  int light = 255 * 3, dark = 0;
  for (int x = 380; x < 420; ++x) {
    const std::uint8_t* p = left.at(x, 100);
    light = std::min(light, 255 * 3 - (p[0] + p[1] + p[2]));
    dark = std::max(dark, 255 * 3 - (p[0] + p[1] + p[2]));
  }
  EXPECT_GT(dark - light, 60) << "no visible stripes on the card";

  // The outline: solid on the card's first pixels beside the cut, clear on
  // every open pixel, so it never hides paper still to colour.
  ASSERT_EQ(halves.rendered.edges.size(), halves.rendered.masks.size());
  const lb::Image& outline = halves.rendered.edges[0];
  ASSERT_EQ(outline.width, left.width);
  EXPECT_EQ(outline.alpha(268, 100), 255);  // the first column under the line
  EXPECT_EQ(outline.alpha(400, 100), 0);
  int clearOpen = 0, open_ = 0;
  for (int row = 0; row < left.height; ++row) {
    for (int x = 0; x < left.width; ++x) {
      if (left.alpha(x, row) != 0) continue;
      ++open_;
      if (outline.alpha(x, row) == 0) ++clearOpen;
    }
  }
  EXPECT_EQ(clearOpen, open_);
}

TEST(LevelBuild, BlankIsWhiteOnTheSheetAndTransparentOutside) {
  const Built halves = build(kData / "good/01-halves");
  const lb::Image& blank = halves.rendered.blank;
  ASSERT_EQ(blank.width, 512);
  ASSERT_EQ(blank.height, 384);
  int sheet = 0;
  for (int row = 0; row < blank.height; ++row) {
    for (int x = 0; x < blank.width; ++x) {
      const std::uint8_t* p = blank.at(x, row);
      const bool inside = x >= 40 && x < 500 && row >= 10 && row < 370;
      if (inside) {
        ++sheet;
        EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) << x << "," << row;
      } else {
        EXPECT_EQ(p[3], 0) << x << "," << row;
      }
    }
  }
  EXPECT_EQ(sheet, 460 * 360);

  const lb::Image& thumb = halves.rendered.thumb;
  EXPECT_EQ(thumb.width, 256);
  EXPECT_EQ(thumb.height, 192);
  EXPECT_EQ(thumb.alpha(5, 5), 0);
  EXPECT_EQ(thumb.alpha(60, 60), 255);
  EXPECT_LT(thumb.at(135, 60)[0], 100) << "the line shows in the thumbnail";
}

TEST(LevelBuild, LineArtAlphaIsTheLineStrength) {
  const Built halves = build(kData / "good/01-halves");
  const lb::Image& lines = halves.rendered.lines;
  for (int x : {268, 269, 270, 271}) {
    const std::uint8_t* p = lines.at(x, 100);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(p[0], 0x20);
    EXPECT_EQ(p[2], 0x10);
  }
  EXPECT_EQ(lines.alpha(267, 100), 0);
  EXPECT_EQ(lines.alpha(100, 100), 0);
  // The disc's outline is anti-aliased: strength between 0 and 1 appears.
  const Built disc = build(kData / "good/02-disc");
  EXPECT_GT(alphasOf(disc.rendered.lines).size(), 10u);
}

struct BrokenCase {
  const char* folder;
  std::vector<std::string> expected;  // fragments of the one-line message
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.folder;
}

class BrokenLevel : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, FailsWithAMessageNamingLevelAndStencil) {
  const BrokenCase& c = GetParam();
  try {
    const Built b = build(kData / "broken" / c.folder);
    lb::checkLevel(b.source, b.rendered);
    FAIL() << c.folder << " was accepted";
  } catch (const lb::LevelError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find(c.folder), std::string::npos) << message;
    for (const std::string& fragment : c.expected) {
      EXPECT_NE(message.find(fragment), std::string::npos) << message << "\n  lacks: " << fragment;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    LevelBuild, BrokenLevel,
    testing::Values(
        BrokenCase{"mask-size",
                   {"stencil 1 'Second'", "mask is 256 x 192", "picture is 512 x 384"}},
        BrokenCase{
            "outside-paint",
            {"stencil 1 'Second'", "2300 open pixels lie outside the paint area", "x 0 to 22"}},
        BrokenCase{"outside-sheet",
                   {"stencil 1 'Second'", "1000 open pixels lie outside the sheet", "x 30 to 39"}},
        BrokenCase{"too-few-open",
                   {"stencil 1 'Second'", "opens 190 pixels, 0.1 % of the sheet's 165600",
                    "at x 100 to 118, y 274 to 283", "at least 2.0 %"}},
        // 1.99 %: cut, not rounded up onto the limit it misses.
        BrokenCase{"just-too-few-open",
                   {"stencil 1 'Second'", "opens 3290 pixels, 1.9 % of the sheet's 165600",
                    "at least 2.0 %"}},
        BrokenCase{"too-large",
                   {"stencil 0 'First'", "opens 136080 pixels, 82.2 %", "at most 70.0 %"}},
        BrokenCase{"overlap",
                   {"stencil 0 'First' and stencil 1 'Second' both open 8640 pixels",
                    "at x 276 to 299, y 14 to 373"}},
        BrokenCase{"uncovered",
                   {"15680 sheet pixels farther than 4 px from the lines", "never be coloured",
                    "at x 276 to 499, y 14 to 83"}},
        BrokenCase{"close-colours",
                   {"stencil 1 'Second'", "colours 0 #ff0000 and 4 #f80c0c are only dE 5.0",
                    "at least 10.0"}},
        BrokenCase{"pale-colour",
                   {"stencil 1 'Second'", "colour 2 #fff8f0 is only dE 1.0 from the tray",
                    "(#fffaf3)", "at least 15.0"}},
        BrokenCase{"no-group", {"picture.svg", "no group with id=\"wings\""}},
        BrokenCase{"palette-size", {"stencils[1].palette", "holds 4 colours, needs 5 to 8"}},
        BrokenCase{"bad-colour", {"stencils[1].palette[4]", "#rrggbb"}}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
      std::string name = info.param.folder;
      for (char& ch : name) ch = ch == '-' ? '_' : ch;
      return name;
    });

TEST(LevelBuild, TheUnderLineBandEndsFourPixelsFromTheLine) {
  // The halves' line covers columns 268 to 271. Beside it two stencils may
  // both open paper, and paper no stencil opens is left to the ink; one
  // pixel farther out either is a fault.
  struct Case {
    const char* what;
    int mask, x;
    std::uint8_t alpha;
    const char* fragment;  // nullptr: accepted
  };
  const Case cases[] = {
      {"overlap in the band", 0, 275, 0, nullptr},
      {"overlap beyond it", 0, 276, 0, "both open 1 pixels farther than 4 px from the lines"},
      {"uncovered in the band", 1, 275, 255, nullptr},
      {"uncovered beyond it", 1, 276, 255, "1 sheet pixels farther than 4 px from the lines"},
  };
  const Built halves = build(kData / "good/01-halves");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Built b = halves;
    b.rendered.masks[c.mask].at(c.x, 100)[3] = c.alpha;
    try {
      lb::checkLevel(b.source, b.rendered);
      EXPECT_EQ(c.fragment, nullptr) << "accepted";
    } catch (const lb::LevelError& e) {
      ASSERT_NE(c.fragment, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("at x " + std::to_string(c.x)), std::string::npos)
          << e.what();
    }
  }
}

TEST(LevelBuild, ColoursAreComparedInCielab) {
  // Reference values for sRGB with the D65 white.
  const struct {
    const char* hex;
    double L, a, b;
  } cases[] = {{"#ffffff", 100, 0, 0},
               {"#000000", 0, 0, 0},
               {"#ff0000", 53.24, 80.09, 67.20},
               {"#0000ff", 32.30, 79.19, -107.86},
               {"#808080", 53.59, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const lb::Lab lab = lb::labOf(c.hex);
    EXPECT_NEAR(lab.L, c.L, 0.02);
    EXPECT_NEAR(lab.a, c.a, 0.02);
    EXPECT_NEAR(lab.b, c.b, 0.02);
  }
  EXPECT_NEAR(lb::deltaE(lb::labOf("#ff0000"), lb::labOf("#ffffff")), 114.53, 0.02);
}

// The contrast rule compares pots with the tray and rim the game draws: the
// build's copies of those colours must follow the scene.
TEST(LevelBuild, TrayAndRimColoursAreTheScenes) {
  auto material = [](const char* file, const char* name) {
    std::ifstream in(fs::path(LEVELBUILD_GAME_SCENE) / file);
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
    return scene.at("materials").at(name).at("colour").get<std::string>();
  };
  EXPECT_EQ(material("play.json", "Tray"), lb::kTrayColour);
  EXPECT_EQ(material("level.json", "SwatchRim"), lb::kRimColour);
}

TEST(LevelBuild, BuildAllWritesTexturesAndManifest) {
  const fs::path out = fs::path(LEVELBUILD_TEST_OUT) / "good";
  fs::remove_all(out);
  ASSERT_EQ(lb::buildAll(kData / "good", out), std::vector<std::string>{});

  std::ifstream in(out / "levels/levels.json");
  const nlohmann::json manifest = nlohmann::json::parse(in);
  const nlohmann::json& levels = manifest.at("levels");
  ASSERT_EQ(levels.size(), 2u);
  const nlohmann::json& first = levels[0];
  EXPECT_EQ(first.at("index"), 0);
  EXPECT_EQ(first.at("folder"), "01-halves");
  EXPECT_EQ(first.at("name"), "Halves");
  EXPECT_EQ(first.at("width"), 512);
  EXPECT_EQ(first.at("height"), 384);
  EXPECT_EQ(first.at("blank"), "levels/01-halves/blank.png");
  EXPECT_EQ(first.at("lines"), "levels/01-halves/lines.png");
  EXPECT_EQ(first.at("thumb"), "levels/01-halves/thumb.png");
  EXPECT_EQ(levels[1].at("index"), 1);
  const nlohmann::json& stencil = first.at("stencils")[1];
  EXPECT_EQ(stencil.at("name"), "Right");
  EXPECT_EQ(stencil.at("mask"), "levels/01-halves/mask1.png");
  EXPECT_EQ(stencil.at("open"), 228 * 360);
  ASSERT_EQ(stencil.at("palette").size(), 8u);
  EXPECT_EQ(stencil.at("palette")[0], nlohmann::json({{"colour", "#111111"}}));
  EXPECT_EQ(stencil.at("palette")[7], nlohmann::json({{"colour", "#888888"}, {"price", 300}}));
  EXPECT_EQ(first.at("stencils")[0].at("palette")[0].at("colour"), "#ff0000");

  // The files hold exactly what was rendered: no colour management or
  // premultiplication on the way to disk.
  const Built halves = build(kData / "good/01-halves");
  EXPECT_EQ(lb::readPng(out / "levels/01-halves/mask0.png").rgba, halves.rendered.masks[0].rgba);
  EXPECT_EQ(lb::readPng(out / "levels/01-halves/blank.png").rgba, halves.rendered.blank.rgba);
  EXPECT_EQ(lb::readPng(out / "levels/01-halves/lines.png").rgba, halves.rendered.lines.rgba);
  EXPECT_TRUE(fs::exists(out / "levels/02-disc/thumb.png"));
}

TEST(LevelBuild, BuildAllWritesTheSceneLevelsWithOnePlayLevelPerFolder) {
  const fs::path out = fs::path(LEVELBUILD_TEST_OUT) / "scene";
  fs::remove_all(out);
  ASSERT_EQ(lb::buildAll(kData / "good", out), std::vector<std::string>{});

  std::ifstream in(out / "levels/levels.scene.json");
  const nlohmann::json part = nlohmann::json::parse(in);
  const nlohmann::json& root = part.at("templates").at("Levels");
  const nlohmann::json& components = root.at("components");
  EXPECT_EQ(components[0].at("Levels"), nlohmann::json({"./Уровень 0", "./Уровень 1"}));
  EXPECT_EQ(components[1].at("GeneralMaxLevel"), 1);
  EXPECT_EQ(part.at("materials").at("LevelPicture1").at("textures").at("_MainTex"),
            "levels/02-disc/thumb.png");

  const nlohmann::json& level = root.at("children")[0];
  EXPECT_EQ(level.at("name"), "Уровень 0");
  EXPECT_EQ(level.at("active"), false);
  const nlohmann::json& drawing = level.at("set").at("Drawing");
  // The painted picture has a file of its own, a copy of the blank.
  EXPECT_EQ(drawing.at("SpriteRenderer").at("sprite"), "levels/01-halves/picture.png");
  EXPECT_EQ(drawing.at("AutoPaintMe").at("WhiteTexture"), "levels/01-halves/blank.png");
  EXPECT_EQ(lb::readPng(out / "levels/01-halves/picture.png").rgba,
            lb::readPng(out / "levels/01-halves/blank.png").rgba);
  EXPECT_EQ(drawing.at("StencilManager").at("AllStencil"),
            nlohmann::json({"./Уровень 0/Stencil 0", "./Уровень 0/Stencil 1"}));
  EXPECT_EQ(drawing.at("StencilManager").at("Palitra"),
            nlohmann::json({"./Уровень 0/Palette 0", "./Уровень 0/Palette 1"}));

  // Cards and palettes alternate; a priced colour is locked, the clear
  // swatch comes after the colours.
  const nlohmann::json& children = level.at("children");
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[2].at("set").at(".").at("SpriteRenderer").at("sprite"),
            "levels/01-halves/mask1.png");
  const nlohmann::json& swatches = children[3].at("children");
  ASSERT_EQ(swatches.size(), 9u);
  EXPECT_EQ(swatches[0].at("template"), "Swatch");
  EXPECT_EQ(swatches[0].at("set").at(".").at("MeshRenderer").at("material").at("colour"),
            "#111111");
  EXPECT_EQ(swatches[7].at("template"), "LockedSwatch");
  EXPECT_EQ(swatches[7].at("set").at(".").at("UnlockingColor").at("Price"), 300);
  EXPECT_EQ(swatches[8].at("template"), "ClearSwatch");
}

TEST(LevelBuild, BuildAllReportsEveryBrokenLevelAndWritesNoManifest) {
  const fs::path out = fs::path(LEVELBUILD_TEST_OUT) / "broken";
  fs::create_directories(out / "levels");
  std::ofstream(out / "levels/levels.json") << "{}";
  const std::vector<std::string> errors = lb::buildAll(kData / "broken", out);
  EXPECT_EQ(errors.size(), 13u);
  EXPECT_FALSE(fs::exists(out / "levels/levels.json"));
  EXPECT_FALSE(fs::exists(out / "levels/levels.scene.json"));
}

// A PNG header can claim any size; the build read the pixels of a mask that
// claimed 100000 x 100000 into memory first and aborted.
TEST(LevelBuild, AMaskImageClaimingAHugeSizeIsReportedNotRead) {
  const fs::path dir = fs::path(LEVELBUILD_TEST_OUT) / "huge-mask";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Signature, an IHDR of 100000 x 100000 RGBA, an empty IDAT and IEND.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0,    0, 0,    13,
                               'I',  'H', 'D', 'R', 0,    1,    0x86, 0xa0, 0,    1, 0x86, 0xa0,
                               8,    6,   0,   0,   0,    0xa8, 0x52, 0x0b, 0xc8, 0, 0,    0,
                               0,    'I', 'D', 'A', 'T',  0x35, 0xaf, 0x06, 0x1e, 0, 0,    0,
                               0,    'I', 'E', 'N', 'D',  0xae, 0x42, 0x60, 0x82};
  std::ofstream(dir / "mask.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png), sizeof png);
  try {
    lb::readPng(dir / "mask.png");
    FAIL() << "a 100000 x 100000 image was read";
  } catch (const lb::LevelError& e) {
    EXPECT_NE(std::string(e.what()).find("mask.png: is 100000 x 100000 pixels"), std::string::npos)
        << e.what();
  }
}

// Each level's output folder is emptied before it is written: an output that
// held the sources deleted every one of them.
TEST(LevelBuild, BuildAllRefusesAnOutputThatHoldsTheSources) {
  const fs::path root = fs::path(LEVELBUILD_TEST_OUT) / "overlap";
  fs::remove_all(root);
  fs::create_directories(root / "levels");
  fs::copy(kData / "good", root / "levels", fs::copy_options::recursive);
  for (const fs::path& out : {root, root / "levels", root / "levels" / "01-halves" / ".."}) {
    SCOPED_TRACE(out.string());
    const std::vector<std::string> errors = lb::buildAll(root / "levels", out);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("must lie outside the level sources"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "levels" / "01-halves" / "picture.svg"));
    EXPECT_TRUE(fs::exists(root / "levels" / "02-disc" / "level.json"));
  }
}

}  // namespace
