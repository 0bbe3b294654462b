// Pixel sets and colours of the stroke primitives on small textures.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "canvas/AutoPaintMe.h"
#include "canvas/Strokes.h"

namespace pindora {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Components of 0 and 1 survive the texture's rounding to bytes unchanged, so the tests can
// compare pixels that hold these colours with ==.
const Colour kRed{1, 0, 0, 1};
const Colour kGreen{0, 1, 0, 1};
const Colour kBlue{0, 0, 1, 1};

TexturePtr filled(int w, int h, Colour c) {
  // The width is widened to size_t before the multiplication, so the pixel count is not formed in
  // int.
  auto t = std::make_shared<Texture>(w, h);
  t->setPixels(std::vector<Colour>(static_cast<size_t>(w) * h, c));
  return t;
}

// The pixels of t that no longer hold c.
PixelSet changed(const Texture& t, Colour c) {
  PixelSet out;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      // A pixel painted with c itself does not count as changed. The tests therefore fill the
      // picture with white and paint in other colours.
      if (t.getPixel(x, y) != c) out.insert({x, y});
    }
  }
  return out;
}

// A picture with an optional stencil and its mask copy, as the canvas holds them.
struct Canvas {
  // The default alpha of 0 leaves the stencil open everywhere. The mask is read back from the
  // texture instead of being built from the argument, so texture and copy start out equal,
  // rounding included.
  Canvas(int w, int h, float stencilAlpha = 0) {
    picture = filled(w, h, Colour::white());
    stencil = filled(w, h, {0, 0, 0, stencilAlpha});
    mask = stencil->getPixels();
  }
  // Raw pointers into this object: a target is good for as long as the Canvas lives. The mask goes
  // in by address, so a stroke can change it in place and a test can look at it afterwards.
  strokes::Target target() { return {picture.get(), stencil.get(), &mask}; }
  TexturePtr picture, stencil;
  std::vector<Colour> mask;
};

// The discs of a line: offsets dx, dy from -R to R - 1 with dx^2 + dy^2 < R^2,
// dx mirrored for a falling line.
PixelSet lineDiscs(const std::vector<Pixel>& centres, int R, bool falling) {
  PixelSet out;
  for (auto [cx, cy] : centres) {
    for (int dy = -R; dy < R; ++dy) {
      for (int dx = -R; dx < R; ++dx) {
        // The test is strict, so an offset of exactly R falls outside. For R = 3 the largest
        // offset left is 2, and 2 * 2 + 2 * 2 = 8 is still below 9: the disc is a full 5 by 5
        // block of 25 pixels.
        if (dx * dx + dy * dy < R * R) out.insert({cx + (falling ? -dx : dx), cy + dy});
      }
    }
  }
  return out;
}

TEST(DrawCircle, PencilDabKeepsTheRimAndTheLineDiscDoesNot) {
  Canvas dab(32, 32), line(32, 32);
  strokes::drawCircle(dab.target(), 3, {10, 10}, kRed, false);
  PixelSet d = changed(*dab.picture, Colour::white());
  // The 25 pixels with dx^2 + dy^2 < 9 plus the four at distance exactly 3, which the loop below
  // names one by one.
  EXPECT_EQ(d.size(), 29u);
  for (Pixel rim : {Pixel{7, 10}, Pixel{13, 10}, Pixel{10, 7}, Pixel{10, 13}}) {
    EXPECT_TRUE(d.count(rim)) << rim.first << "," << rim.second;
  }
  // One disc: the line ends one pixel on.
  strokes::drawLine(line.target(), 3, {10, 10}, {11, 10}, kRed, false);
  PixelSet l = changed(*line.picture, Colour::white());
  EXPECT_EQ(l, lineDiscs({{10, 10}}, 3, false));
  EXPECT_EQ(l.size(), 25u);
}

// Each case lists the disc centres by hand and compares the whole painted set, so a missing disc
// and a surplus one both fail.
TEST(DrawLine, DiscsRunFromTheLowerEndToOneShortOfTheOther) {
  struct Case {
    const char* name;
    Pixel S, E;
    std::vector<Pixel> centres;
    bool falling;
  };
  std::vector<Case> cases;
  {
    Case c{"horizontal", {10, 10}, {20, 10}, {}, false};
    // Ten centres, x = 10 to 19. The end at x = 20 gets no disc of its own.
    for (int k = 0; k < 10; ++k) c.centres.push_back({10 + k, 10});
    cases.push_back(c);
    // The same centres as above: drawn from the right, the line still leaves out the disc at x =
    // 20, although that is now its start.
    Case back{"horizontal, drawn right to left", {20, 10}, {10, 10}, c.centres, false};
    cases.push_back(back);
  }
  {
    Case c{"falling", {20, 10}, {10, 20}, {}, true};
    // Runs down the rows from (20, 10) to (11, 19) while x falls. The end with the larger y, (10,
    // 20), is the one left out.
    for (int k = 0; k < 10; ++k) c.centres.push_back({20 - k, 10 + k});
    cases.push_back(c);
  }
  {
    // Steep: the longer side is the height; columns advance by k * 4 / 12.
    Case c{"steep rising", {10, 5}, {14, 17}, {}, false};
    // Multiplying before the integer division keeps the slope: k = 3 gives 12 / 12 = 1, column 11,
    // and the last step k = 11 gives 44 / 12 = 3, column 13 in row 16.
    for (int k = 0; k < 12; ++k) c.centres.push_back({10 + k * 4 / 12, 5 + k});
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    Canvas cv(40, 40);
    strokes::drawLine(cv.target(), 3, {c.S.first, c.S.second}, {c.E.first, c.E.second}, kRed, true);
    EXPECT_EQ(changed(*cv.picture, Colour::white()), lineDiscs(c.centres, 3, c.falling)) << c.name;
  }
  Canvas cv(40, 40);
  strokes::drawLine(cv.target(), 3, {10, 10}, {20, 10}, kRed, false);
  EXPECT_NE(cv.picture->getPixel(20, 10), Colour::white());  // by the disc around (19, 10)
  // The last disc sits at x = 19 and reaches two pixels further, to 21, so 22 is the first column
  // left white.
  EXPECT_EQ(cv.picture->getPixel(22, 10), Colour::white());
}

// Where a primitive's paint lands for a stencil pixel of a given alpha.
enum class Lands { Picture, Card };

// The dab goes onto the card for any alpha above 0, while the line and the ribbon change over
// between 127 / 255 (about 0.498) and 128 / 255 (about 0.502). Pixel (20, 20) lies inside all
// three strokes, so one probe serves for each of them.
TEST(StencilMask, EachPrimitiveHasItsOwnThreshold) {
  struct Case {
    float alpha;  // as stored in the stencil texture
    Lands dab, line, ribbon;
  };
  const Case cases[] = {
      {0.0f, Lands::Picture, Lands::Picture, Lands::Picture},
      {1 / 255.0f, Lands::Card, Lands::Picture, Lands::Picture},
      {127 / 255.0f, Lands::Card, Lands::Picture, Lands::Picture},
      {128 / 255.0f, Lands::Card, Lands::Card, Lands::Card},
      {1.0f, Lands::Card, Lands::Card, Lands::Card},
  };
  // A single colour gives a table of one entry, so the ribbon paints exactly kRed wherever it
  // lands.
  const std::vector<Colour> table = strokes::getGradient(std::vector<Colour>{kRed}, 192);
  for (const Case& c : cases) {
    auto landed = [&](Canvas& cv) {
      bool onPicture = cv.picture->getPixel(20, 20) == kRed;
      bool onCard = cv.stencil->getPixel(20, 20) == kRed;
      // The paint must be found in exactly one of the two textures. This fails both when a stroke
      // misses the pixel and when it paints picture and card at once.
      EXPECT_NE(onPicture, onCard) << "alpha " << c.alpha;
      return onCard ? Lands::Card : Lands::Picture;
    };
    // The ribbon gets a larger canvas because it reaches 96 pixels to either side of its segment.
    Canvas dab(64, 64, c.alpha), line(64, 64, c.alpha), ribbon(256, 256, c.alpha);
    strokes::drawCircle(dab.target(), 3, {20, 20}, kRed, true);
    strokes::drawLine(line.target(), 3, {18, 20}, {24, 20}, kRed, true);
    strokes::drawRainbow(ribbon.target(), {15, 20}, {25, 20}, {1, 0}, 96, table);
    EXPECT_EQ(landed(dab), c.dab) << "dab, alpha " << c.alpha;
    EXPECT_EQ(landed(line), c.line) << "line, alpha " << c.alpha;
    EXPECT_EQ(landed(ribbon), c.ribbon) << "ribbon, alpha " << c.alpha;
  }
  // The line reads its mask from the copy, where exactly 0.5 is still open.
  Canvas half(64, 64, 1.0f);
  // Only the copy is changed. The stencil texture keeps alpha 1, so paint on the picture shows
  // that the line went by the copy. A texture could not hold this value, as 0.5 * 255 = 127.5 lies
  // between two bytes.
  std::fill(half.mask.begin(), half.mask.end(), Colour{0, 0, 0, 0.5f});
  strokes::drawLine(half.target(), 3, {18, 20}, {24, 20}, kRed, true);
  EXPECT_EQ(half.picture->getPixel(20, 20), kRed);
}

// A dab writes to the stencil texture and leaves the mask copy as it was, whereas a line paints
// into the copy and writes its whole block back from it. A later line therefore wipes a dab's mark
// inside its block but keeps what earlier lines put on the card.
TEST(StencilMask, LineKeepsCardPaintInTheMaskCopyAndLosesADabsMark) {
  Canvas cv(64, 64, 1.0f);
  strokes::drawCircle(cv.target(), 3, {20, 20}, kBlue, true);
  ASSERT_EQ(cv.stencil->getPixel(20, 20), kBlue);
  // Taken after the dab, so that a higher number further down can come from the line alone.
  const uint64_t before = cv.stencil->uploadVersion();
  // Same end points: no disc, yet the block is rewritten from the mask copy.
  strokes::drawLine(cv.target(), 3, {20, 20}, {20, 20}, kRed, true);
  EXPECT_EQ(cv.stencil->getPixel(20, 20), (Colour{0, 0, 0, 1}));
  EXPECT_GT(cv.stencil->uploadVersion(), before);
  strokes::drawLine(cv.target(), 3, {30, 30}, {36, 30}, kRed, true);
  // The copy is stored row by row, x + y * width, here with a width of 64. Copy and texture must
  // both hold the paint, or the next line over this spot would bring the old card back.
  EXPECT_EQ(cv.mask[30 + 30 * 64], kRed);
  EXPECT_EQ(cv.stencil->getPixel(30, 30), kRed);
  EXPECT_EQ(cv.picture->getPixel(30, 30), Colour::white());
}

TEST(StencilMask, DabSkipsTransparentPicturePixelsAndLinePaintsThem) {
  Canvas dab(32, 32), line(32, 32);
  // The stencil is open here, so the different outcomes come from the picture's own alpha: the dab
  // leaves a clear pixel alone and the line covers it.
  for (Canvas* cv : {&dab, &line}) cv->picture->setPixel(10, 10, Colour::clear());
  strokes::drawCircle(dab.target(), 3, {10, 10}, kRed, true);
  strokes::drawLine(line.target(), 3, {10, 10}, {12, 10}, kRed, true);
  EXPECT_EQ(dab.picture->getPixel(10, 10), Colour::clear());
  EXPECT_EQ(line.picture->getPixel(10, 10), kRed);
}

TEST(Edges, StrokesAreCutAtTheTextureEdgeWithoutWrapping) {
  Canvas line(16, 16), dab(16, 16), band(16, 16);
  strokes::drawLine(line.target(), 3, {1, 8}, {4, 8}, kRed, true);
  PixelSet l = changed(*line.picture, Colour::white());
  EXPECT_TRUE(l.count({0, 8}));
  // The discs sit at x = 1 to 3 and reach from -1 to 5. Column -1 taken as a plain row-by-row
  // index would turn up at x = 15 of the row before, which this bound catches.
  for (auto [x, y] : l) EXPECT_LT(x, 8) << "wrapped to " << x << "," << y;
  strokes::drawCircle(dab.target(), 3, {0, 0}, kRed, true);
  PixelSet d = changed(*dab.picture, Colour::white());
  // Counted out: the centre, three pixels along each of the two axes, and the four with x and y
  // both 1 or 2, so 1 + 6 + 4 = 11.
  EXPECT_EQ(d.size(), 11u);  // the quarter of the 29 with x, y >= 0
  // Far off the picture a stroke paints nothing.
  strokes::drawLine(line.target(), 3, {-500, -500}, {-400, -480}, kRed, true);
  // Compared with the earlier set l and not with an empty one, because this canvas already carries
  // the first line.
  EXPECT_EQ(changed(*line.picture, Colour::white()), l);

  // A ribbon piece and a butterfly covering everything leave the last
  // column and the top row alone.
  Canvas r(64, 48);
  const std::vector<Colour> one{kRed};
  strokes::drawRainbow(r.target(), {-10, 24}, {80, 24}, {1, 0}, 96, one);
  strokes::drawButterfly(r.target(), {32, 24}, {1, 1}, {1, 2}, 96, one);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool edge = x == 63 || y == 47;
      // Comparing two truth values checks both directions at once: every inner pixel must be red,
      // and the last column and top row must not be.
      EXPECT_EQ(r.picture->getPixel(x, y) == kRed, !edge) << x << "," << y;
    }
  }
}

TEST(GradientTable, EntriesFollowTheNumberOfColours) {
  // Blended entries come out of float arithmetic, so they are compared with a small tolerance
  // instead of ==.
  auto near = [](Colour a, Colour b) {
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f &&
           std::fabs(a.b - b.b) < 1e-6f && std::fabs(a.a - b.a) < 1e-6f;
  };
  const std::vector<Colour> two = strokes::getGradient(std::vector<Colour>{kRed, kBlue}, 192);
  ASSERT_EQ(two.size(), 192u);
  EXPECT_TRUE(near(two[0], kRed));
  EXPECT_TRUE(near(two[96], blend(kRed, kBlue, 0.5f)));
  // Entry k is blended at k / 192, so the last entry stops one step short of pure blue.
  EXPECT_TRUE(near(two[191], blend(kRed, kBlue, 191 / 192.0f)));

  // Each pair of neighbouring colours gets 96 entries. Entries 0 to 95 run from red towards green
  // at k / 96, entry 96 is green itself, and the count starts again from there towards blue.
  const std::vector<Colour> three =
      strokes::getGradient(std::vector<Colour>{kRed, kGreen, kBlue}, 192);
  ASSERT_EQ(three.size(), 192u);
  EXPECT_TRUE(near(three[95], blend(kRed, kGreen, 95 / 96.0f)));
  EXPECT_EQ(three[96], kGreen);
  EXPECT_TRUE(near(three[191], blend(kGreen, kBlue, 95 / 96.0f)));

  const std::vector<Colour> one = strokes::getGradient(std::vector<Colour>{kGreen}, 192);
  ASSERT_EQ(one.size(), 1u);
  // With one entry in the table, every position from 0 to 1 yields that entry.
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(strokes::getColor(one, t), kGreen);
  // Four colours give no table, and neither do none: the result is empty, not a shortened one.
  EXPECT_TRUE(strokes::getGradient(std::vector<Colour>(4, kRed), 192).empty());
  EXPECT_TRUE(strokes::getGradient(std::vector<Colour>{}, 192).empty());

  // The position is scaled by the last index and cut down to an int: 0.5 * 191 = 95.5 gives entry
  // 95, although the half-way blend itself sits in entry 96.
  EXPECT_EQ(strokes::getColor(two, 0.5f), two[95]);
  EXPECT_EQ(strokes::getColor(two, 1.0f), two[191]);
  EXPECT_EQ(strokes::getColor(two, 0.0f), two[0]);
}

TEST(GradientBand, RunsHoldTheWholeTableInOneOrder) {
  const std::vector<Colour> rgb{kRed, kGreen, kBlue};
  // A rising and a falling band, each run along a row, colours left to right.
  for (bool falling : {false, true}) {
    Canvas cv(400, 64);
    // Both bands span rows 10 to 30, so row 20 crosses either of them halfway down.
    IVec2 S{150, 10}, E = falling ? IVec2{140, 30} : IVec2{160, 30};
    strokes::drawGradient(cv.target(), 96, S, E, rgb, true, false);
    const int row = 20;
    int first = -1, last = -1;
    for (int x = 0; x < 400; ++x) {
      // None of the blends between red, green and blue is white, so any other colour than the
      // background marks the band.
      if (cv.picture->getPixel(x, row) != Colour::white()) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_GE(first, 0);
    // 191 is 2 * 96 - 1. Each pixel moves 2 / 191 through the two colour steps, so pixel 95 stands
    // at 190 / 191 and pixel 96 at 192 / 191, that is 1 / 191 into the second step.
    EXPECT_EQ(last - first + 1, 191) << (falling ? "falling" : "rising");
    EXPECT_EQ(cv.picture->getPixel(first, row), kRed);
    // Entry 95 lies 190/191 of the way to green, entry 96 just past it.
    Colour e95 = cv.picture->getPixel(first + 95, row);
    EXPECT_NEAR(e95.g, 190 / 191.0f, 1 / 255.0f);
    Colour e96 = cv.picture->getPixel(first + 96, row);
    EXPECT_NEAR(e96.b, 1 / 191.0f, 1 / 255.0f);
    // The last pixel is number 190, at 380 / 191, which makes blue about 0.99: close to the final
    // colour without reaching it.
    EXPECT_GT(cv.picture->getPixel(last, row).b, 0.98f);
  }
  // Moved only sideways: no rows, nothing painted and nothing uploaded.
  Canvas side(400, 64);
  const uint64_t v = side.picture->uploadVersion();
  strokes::drawGradient(side.target(), 96, {100, 20}, {140, 20}, rgb, true, false);
  EXPECT_TRUE(changed(*side.picture, Colour::white()).empty());
  // The version must stay as it was. This differs from the ribbon piece and the butterfly, which
  // upload even when they paint nothing.
  EXPECT_EQ(side.picture->uploadVersion(), v);
  strokes::drawGradient(side.target(), 96, {100, 20}, {140, 20}, {}, false, false);
  EXPECT_EQ(side.picture->uploadVersion(), v);
}

TEST(DrawRainbow, HorizontalPieceHasItsExactRowsAndColours) {
  Canvas cv(256, 256);
  const std::vector<Colour> table = strokes::getGradient(std::vector<Colour>{kRed, kBlue}, 192);
  strokes::drawRainbow(cv.target(), {100, 100}, {110, 100}, {1, 0}, 96, table);
  for (int y = 0; y < 256; ++y) {
    for (int x = 90; x < 120; ++x) {
      // The end is pushed one pixel along the direction, from 110 to 111, and both end columns are
      // painted. The rows are 100 - 96 to 100 + 96, both included, which makes 193.
      const bool in = x >= 100 && x <= 111 && y >= 4 && y <= 196;
      Colour got = cv.picture->getPixel(x, y);
      if (!in) {
        EXPECT_EQ(got, Colour::white()) << x << "," << y;
        continue;
      }
      // b runs from 0 on the top row to 192 on the bottom row.
      const float b = static_cast<float>(196 - y);
      // On the middle row y = 100, b is 96, and 191 * 0.5 = 95.5 is cut to entry 95.
      const int entry = static_cast<int>(191.0f * (b / 192.0f));
      Colour want = table[entry];
      // The picture has rounded its colours to bytes while the table still holds floats, so both
      // sides are brought to bytes before comparing.
      EXPECT_EQ(toByte(got.b), toByte(want.b)) << x << "," << y;
      EXPECT_EQ(toByte(got.r), toByte(want.r)) << x << "," << y;
    }
  }
  EXPECT_EQ(cv.picture->getPixel(105, 196), kRed);
  EXPECT_EQ(toByte(cv.picture->getPixel(105, 4).b), toByte(table[191].b));
}

TEST(DrawRainbow, SquareToItsSegmentPaintsNothingButUploads) {
  Canvas cv(256, 256);
  const std::vector<Colour> one{kRed};
  const uint64_t pv = cv.picture->uploadVersion(), sv = cv.stencil->uploadVersion();
  // The end is pushed one pixel along the direction, onto the start's row.
  strokes::drawRainbow(cv.target(), {100, 100}, {110, 99}, {0, 1}, 96, one);
  EXPECT_TRUE(changed(*cv.picture, Colour::white()).empty());
  EXPECT_GT(cv.picture->uploadVersion(), pv);
  EXPECT_GT(cv.stencil->uploadVersion(), sv);
}

TEST(DrawRainbow, DiagonalPiecesOfAStraightStrokeLeaveNoGap) {
  // Rounding puts the cosine of a diagonal a hair off 1; the piece must still paint.
  Canvas cv(256, 256);
  const std::vector<Colour> one{kRed};
  strokes::drawRainbow(cv.target(), {100, 100}, {110, 110}, {10, 10}, 96, one);
  EXPECT_EQ(cv.picture->getPixel(105, 105), kRed);
  // About 35 pixels to the side of the stroke and 7 past its start, measured along the direction.
  // This checks the width of the ribbon and not just its centre line.
  EXPECT_EQ(cv.picture->getPixel(80, 130), kRed);
}

TEST(DrawButterfly, FillsTheTwoWedgesBetweenTheCrossSections) {
  Canvas cv(256, 256);
  const std::vector<Colour> table = strokes::getGradient(std::vector<Colour>{kRed, kBlue}, 192);
  const IVec2 P{128, 128};
  // The circle spans 32 to 224 on both axes, well inside the picture, so the rule about the last
  // column and row plays no part here.
  strokes::drawButterfly(cv.target(), P, {1, 1}, {1, 2}, 96, table);
  const PixelSet painted = changed(*cv.picture, Colour::white());
  ASSERT_FALSE(painted.empty());
  // Square to (1, 1): y = -x; square to (1, 2): y = -x / 2 (relative to P).
  int checked = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double dx = x - P.x, dy = y - P.y;
      const double l1 = dy + dx, l2 = dy + dx / 2;
      // Pixels on a cross-section line or on the circle could fall either way through rounding, so
      // they are left to the comparisons with the reference versions.
      if (std::fabs(l1) < 0.01 || std::fabs(l2) < 0.01) continue;
      const double dist = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(dist - 96) < 0.01) continue;
      // l1 and l2 are 0 on their lines and change sign across them, so a negative product means
      // the pixel lies between the two.
      const bool want = dist < 96 && l1 * l2 < 0;
      EXPECT_EQ(painted.count({x, y}) == 1, want) << x << "," << y;
      ++checked;
    }
  }
  // Of the 65536 pixels nearly all must have been judged, so that the two skips above cannot
  // hollow out the test.
  EXPECT_GT(checked, 60000);
  // Left of the travel the colour comes from the first half of the table.
  const int entry = static_cast<int>(191.0f * ((-50.0f + 96) / 192.0f));
  EXPECT_EQ(toByte(cv.picture->getPixel(P.x - 40, P.y + 30).b), toByte(table[entry].b));
  EXPECT_LT(entry, 96);
}

// The direction along an axis comes first in two of the pairs and second in the other two, since
// either one alone must stop the painting. Both textures are still uploaded.
TEST(DrawButterfly, ExactlyHorizontalOrVerticalDirectionsPaintNothing) {
  const std::vector<Colour> one{kRed};
  const std::pair<Vec2, Vec2> cases[] = {
      {{1, 0}, {1, 0.5f}}, {{1, 0.5f}, {1, 0}}, {{0, 1}, {0.5f, 1}}, {{0.5f, 1}, {0, 1}}};
  for (auto [d1, d2] : cases) {
    Canvas cv(256, 256);
    const uint64_t pv = cv.picture->uploadVersion(), sv = cv.stencil->uploadVersion();
    strokes::drawButterfly(cv.target(), {128, 128}, d1, d2, 96, one);
    EXPECT_TRUE(changed(*cv.picture, Colour::white()).empty()) << d1.x << "," << d1.y;
    EXPECT_GT(cv.picture->uploadVersion(), pv);
    EXPECT_GT(cv.stencil->uploadVersion(), sv);
  }
}

TEST(DrawButterfly, CoveredWedgePixelsGoOntoTheCard) {
  Canvas cv(256, 256, 128 / 255.0f);
  const std::vector<Colour> one{kRed};
  strokes::drawButterfly(cv.target(), {128, 128}, {1, 1}, {1, 2}, 96, one);
  EXPECT_TRUE(changed(*cv.picture, Colour::white()).empty());
  // The same wedge pixel as in the test of the two wedges, so its place inside the shape is
  // already established there.
  EXPECT_EQ(cv.stencil->getPixel(128 - 40, 128 + 30), kRed);
}

// Straight per-pixel versions of the ribbon piece and the butterfly, to hold
// the fast row scanning to the same pixels and colours.
// With a card, a pixel goes onto it where its alpha is 0.5 or more.
void place(Texture& pic, Texture* st, int x, int y, const Colour& c) {
  if (st && st->getPixel(x, y).a >= 0.5f) {
    st->setPixel(x, y, c);
  } else {
    pic.setPixel(x, y, c);
  }
}

// Measures each pixel from one corner of the cross-section at the end: a is the distance back
// against the direction, b the distance across. For S (100, 100), E (110, 100) and direction (1,
// 0) the corner is (111, 196), and pixel (105, 100) gets a = 6 and b = 96, the middle of the
// table.
void referenceRainbow(Texture& pic, IVec2 S, IVec2 EndPoint, Vec2 Dir, int R,
                      const std::vector<Colour>& clr, Texture* st = nullptr) {
  const Vec2 n = glm::normalize(Dir);
  auto sgn = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  const IVec2 E{EndPoint.x + sgn(n.x), EndPoint.y + sgn(n.y)};
  // The cross-section is square to the direction, so its reach in x comes from n.y and its reach
  // in y from n.x. A horizontal direction gives 0 and 96.
  const int hx = static_cast<int>(std::fabs(n.y) * R), hy = static_cast<int>(std::fabs(n.x) * R);
  const int minX = std::max(0, std::min(S.x, E.x) - hx - 1);
  const int minY = std::max(0, std::min(S.y, E.y) - hy - 1);
  // maxX and maxY are used as exclusive bounds below, so the last column and the top row of the
  // picture are never painted.
  const int maxX = std::min(pic.width() - 1, std::max(S.x, E.x) + hx + 1);
  const int maxY = std::min(pic.height() - 1, std::max(S.y, E.y) + hy + 1);
  const Vec2 seg(static_cast<float>(E.x - S.x), static_cast<float>(E.y - S.y));
  const Vec2 u = glm::normalize(seg);
  const float c = glm::dot(n, u);
  // Rounding can leave c a hair above 1. Without the lower bound of 0 the root would be NaN, every
  // comparison with b would fail and the piece would stay empty.
  const float s = std::sqrt(std::max(0.0f, 1 - c * c));
  const float L = glm::length(seg);
  const float K = static_cast<float>(sgn(n.y * u.x - n.x * u.y));
  const float P0x = E.x - n.y * R, P0y = E.y + n.x * R;
  for (int y = minY; y < maxY; ++y) {
    for (int x = minX; x < maxX; ++x) {
      const float X = x - P0x, Y = y - P0y;
      const float a = -X * n.x - Y * n.y;
      // The last term slants the piece into a parallelogram when direction and segment differ: s /
      // c is the tangent of the angle between them and K the side it leans to, so the far edge is
      // centred on S.
      const float b = X * n.y - Y * n.x + (s / c) * K * a;
      // c * L is the length of the segment along the direction. If the direction points against
      // the segment it is negative and no pixel qualifies.
      if (a >= 0 && a <= c * L && b >= 0 && b <= 2.0f * R) {
        place(pic, st, x, y, strokes::getColor(clr, b / (2.0f * R)));
      }
    }
  }
}

// Tests each pixel of the square around P against the circle and the two cross-section lines. All
// coordinates are relative to the clipped corner (minX, minY), which is added back when a pixel is
// placed.
void referenceButterfly(Texture& pic, IVec2 P, Vec2 d1, Vec2 d2, int R,
                        const std::vector<Colour>& clr, Texture* st = nullptr) {
  const int maxX = std::min(pic.width() - 1, P.x + R), maxY = std::min(pic.height() - 1, P.y + R);
  const int minX = std::max(0, P.x - R), minY = std::max(0, P.y - R);
  const float px = static_cast<float>(P.x - minX), py = static_cast<float>(P.y - minY);
  // The lines y = e * x + f and y = g * x + h pass through the centre, square to d1 and d2. A
  // direction with y = 0 makes its slope infinite.
  const float e = -d1.x / d1.y, f = py - e * px, g = -d2.x / d2.y, h = py - g * px;
  const float q = static_cast<float>((P.x - minX) / 2);
  // Looks at a column halfway between the block's left edge and the centre. If the centre's row
  // lies strictly between the two lines there, the wedges open sideways and are tested by row;
  // otherwise they are tested by column, provided both directions point the same way in x.
  const bool rowWise = d1.y * d2.y > 0 && (e * q + f - py) * (g * q + h - py) < 0;
  const bool colWise = !rowWise && d1.x * d2.x > 0;
  if (!rowWise && !colWise) return;
  for (int r = 0; r < maxY - minY; ++r) {
    for (int c = 0; c < maxX - minX; ++c) {
      const float fc = static_cast<float>(c), fr = static_cast<float>(r);
      const float dist = std::sqrt((fc - px) * (fc - px) + (fr - py) * (fr - py));
      if (!(dist < R)) continue;
      float sd;
      if (rowWise) {
        if (!((fr - e * fc - f) * (fr - g * fc - h) <= 0)) continue;
        sd = fc < px ? -dist : dist;
        if (d2.y <= 0) sd = -sd;
      } else {
        // Written as a negated <= so that a NaN, as an infinite slope produces, skips the pixel. A
        // product of 0 passes, so pixels exactly on a line are painted.
        if (!((fc - (fr - f) / e) * (fc - (fr - h) / g) <= 0)) continue;
        sd = fr < py ? dist : -dist;
        if (d2.x < 0) sd = -sd;
      }
      // The signed distance runs from -R to R and is mapped to 0 to 1 for the table. The sign
      // tells the two wedges apart and turns over with d2, so the colours keep their side when the
      // stroke reverses.
      place(pic, st, minX + c, minY + r, strokes::getColor(clr, (sd + R) / (2.0f * R)));
    }
  }
}

TEST(RibbonScan, MatchesPaintingEveryPixelOfTheBlock) {
  std::mt19937 rng(7);
  // Positions reach beyond the 256 pixels on every side, so pieces cut by the edges and pieces
  // wholly outside come up too.
  std::uniform_int_distribution<int> pos(-40, 300), step(-14, 14);
  // At most 1.2 radians, less than a quarter turn, so the turned direction usually still points
  // along the segment and there is something to paint.
  std::uniform_real_distribution<float> turn(-1.2f, 1.2f);
  const std::vector<Colour> table =
      strokes::getGradient(std::vector<Colour>{kRed, kGreen, kBlue}, 192);
  for (int i = 0; i < 300; ++i) {
    IVec2 S{pos(rng), pos(rng)};
    IVec2 E{S.x + step(rng), S.y + step(rng)};
    Vec2 v(static_cast<float>(E.x - S.x), static_cast<float>(E.y - S.y));
    if (i % 10 == 0) v = Vec2(1, 0);  // axis-aligned directions too
    const float t = turn(rng);
    Vec2 dir(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t));
    Vec2 dir2(dir.x + step(rng), dir.y + step(rng));
    Canvas fast(256, 256), slow(256, 256);
    // Ribbon piece and butterfly go onto the same canvas one after the other, in the same order on
    // both sides, since the later one overwrites the earlier where they meet. The stencil is open,
    // so comparing the pictures is enough.
    strokes::drawRainbow(fast.target(), S, E, dir, 96, table);
    referenceRainbow(*slow.picture, S, E, dir, 96, table);
    strokes::drawButterfly(fast.target(), S, dir, dir2, 96, table);
    referenceButterfly(*slow.picture, S, dir, dir2, 96, table);
    ASSERT_EQ(fast.picture->getPixels(), slow.picture->getPixels())
        << "case " << i << ": S " << S.x << "," << S.y << " E " << E.x << "," << E.y << " dir "
        << dir.x << "," << dir.y << " dir2 " << dir2.x << "," << dir2.y;
  }
}

// Every row kernel paints the same pixels as painting each pixel in turn, on
// the picture and on a card whose alpha steps through the threshold.
TEST(RibbonScan, EveryKernelMatchesOnPictureAndCard) {
  const std::vector<Colour> table =
      strokes::getGradient(std::vector<Colour>{kRed, kGreen, kBlue}, 192);
  // Stripes three pixels wide shift every five rows, so a single row changes between picture and
  // card many times. Two of the alphas lie below 0.5 and two above it.
  auto card = [](Canvas& cv) {
    const float alphas[] = {0, 127 / 255.0f, 128 / 255.0f, 1};
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x)
        cv.stencil->setPixel(x, y, {0.2f, 0.3f, 0.4f, alphas[(x / 3 + y / 5) % 4]});
    }
  };
  for (const char* kernel : strokes::ribbonKernels()) {
    SCOPED_TRACE(kernel);
    ASSERT_TRUE(strokes::useRibbonKernel(kernel));
    // Seeded anew inside the loop, so every kernel is given the same cases and a case number means
    // the same shape for all of them.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pos(-40, 300), step(-14, 14);
    std::uniform_real_distribution<float> turn(-1.2f, 1.2f);
    for (int i = 0; i < 60; ++i) {
      IVec2 S{pos(rng), pos(rng)};
      IVec2 E{S.x + step(rng), S.y + step(rng)};
      Vec2 v(static_cast<float>(E.x - S.x), static_cast<float>(E.y - S.y));
      if (i % 10 == 0) v = Vec2(0, 1);
      const float t = turn(rng);
      Vec2 dir(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t));
      Canvas fast(256, 256), slow(256, 256);
      card(fast);
      card(slow);
      strokes::drawRainbow(fast.target(), S, E, dir, 96, table);
      referenceRainbow(*slow.picture, S, E, dir, 96, table, slow.stencil.get());
      ASSERT_EQ(fast.picture->getPixels(), slow.picture->getPixels()) << "case " << i;
      ASSERT_EQ(fast.stencil->getPixels(), slow.stencil->getPixels()) << "case " << i;
    }
  }
  // An unknown name is refused. The line after it selects the first kernel again, because the
  // choice stays in force beyond this test.
  EXPECT_FALSE(strokes::useRibbonKernel("mmx"));
  strokes::useRibbonKernel(strokes::ribbonKernels().front());
}

// Butterflies found by their rows' stretches paint what testing every pixel
// paints, with every kernel, on the picture and on a card, for directions
// near the axes and far from them, tiny, huge and whole, and a radius past
// the distance table's.
TEST(ButterflyScan, EveryKernelMatchesOnPictureAndCard) {
  const std::vector<Colour> table =
      strokes::getGradient(std::vector<Colour>{kRed, kGreen, kBlue}, 192);
  const float scales[] = {1e-3f, 1e-7f, 1e-12f, 1e-20f, 1e-39f, 1e-45f, 1e20f, 1e37f};
  // Whole-number directions put pixels exactly on a cross-section line.
  const Vec2 whole[] = {{1, 1}, {1, 2}, {2, 1}, {-1, 3}, {3, -4}, {-2, -1}, {5, 2}, {1, -1}};
  for (const char* kernel : strokes::ribbonKernels()) {
    SCOPED_TRACE(kernel);
    ASSERT_TRUE(strokes::useRibbonKernel(kernel));
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> pos(-40, 300), pick(0, 7);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), turn(-0.6f, 0.6f);
    for (int i = 0; i < 200; ++i) {
      const IVec2 P{pos(rng), pos(rng)};
      const float a = angle(rng), b = a + turn(rng);
      Vec2 d1(std::cos(a), std::sin(a)), d2(std::cos(b), std::sin(b));
      // Every third case squeezes or stretches one component of each.
      if (i % 3 == 1) d1.x *= scales[pick(rng)], d2.x *= scales[pick(rng)];
      if (i % 3 == 2) d1.y *= scales[pick(rng)], d2.y *= scales[pick(rng)];
      // Both picks may be the same direction. The two lines then coincide, the product in the
      // reference is a square, and only pixels exactly on the line pass.
      if (i % 5 == 4) d1 = whole[pick(rng)], d2 = whole[pick(rng)];
      const int R = i % 4 == 3 ? 150 : 96;
      Canvas fast(256, 256), slow(256, 256);
      for (Canvas* cv : {&fast, &slow}) {
        const float alphas[] = {0, 127 / 255.0f, 128 / 255.0f, 1};
        for (int y = 0; y < 256; ++y) {
          for (int x = 0; x < 256; ++x)
            cv->stencil->setPixel(x, y, {0.2f, 0.3f, 0.4f, alphas[(x / 7 + y / 3) % 4]});
        }
      }
      strokes::drawButterfly(fast.target(), P, d1, d2, R, table);
      referenceButterfly(*slow.picture, P, d1, d2, R, table, slow.stencil.get());
      const std::string what = "case " + std::to_string(i) + ": P " + std::to_string(P.x) + "," +
                               std::to_string(P.y) + " R " + std::to_string(R);
      ASSERT_EQ(fast.picture->getPixels(), slow.picture->getPixels()) << what;
      ASSERT_EQ(fast.stencil->getPixels(), slow.stencil->getPixels()) << what;
    }
  }
  strokes::useRibbonKernel(strokes::ribbonKernels().front());
}

// The line as first described: a picture buffer and a mask buffer for the
// whole block, every disc painted in turn, unpainted pixels refilled from the
// picture, the mask buffer copied into the mask copy and both buffers written
// back. Held against the line's in-place painting of each row once.
void referenceLine(Canvas& cv, int R, IVec2 S, IVec2 E, const Colour& clr, bool St) {
  Texture& pic = *cv.picture;
  Texture& st = *cv.stencil;
  const int minX = std::min(S.x, E.x), maxX = std::max(S.x, E.x);
  const int minY = std::min(S.y, E.y), maxY = std::max(S.y, E.y);
  const int x0 = minX - R, y0 = minY - R;
  // The box of the two end points widened by R on each side. Equal end points still give a block
  // of 2R by 2R.
  const int W = maxX - minX + 2 * R, Ht = maxY - minY + 2 * R;
  auto inside = [](const Texture& t, int x, int y) {
    return x >= 0 && y >= 0 && x < t.width() && y < t.height();
  };
  std::vector<Colour> buf(static_cast<size_t>(W) * Ht), mbuf(buf.size());
  if (St) {
    for (int j = 0; j < Ht; ++j) {
      for (int i = 0; i < W; ++i) {
        if (inside(st, x0 + i, y0 + j)) mbuf[i + j * W] = cv.mask[x0 + i + (y0 + j) * st.width()];
      }
    }
  }
  const bool rises = (S.x == minX && S.y == minY) || (E.x == minX && E.y == minY);
  auto disc = [&](int cc, int cr) {
    for (int dy = -R; dy < R; ++dy) {
      for (int dx = -R; dx < R; ++dx) {
        if (dx * dx + dy * dy >= R * R) continue;
        // A falling line is computed as a rising one and mirrored here. For S (20, 10), E (10, 20)
        // and R = 3, W is 16 and the block starts at x = 7, so the first centre 3 becomes 13,
        // which is x = 20.
        const int c = rises ? cc + dx : W - (cc + dx);
        const size_t k = c + static_cast<size_t>(cr + dy) * W;
        // Reads the buffer that earlier discs have already painted, so the order matters. A colour
        // of alpha 0.3 on card of alpha 0.8 lands on the card with the first disc; the next disc
        // over that pixel finds 0.3 and paints the picture as well.
        if (St && mbuf[k].a > 0.5f) {
          mbuf[k] = clr;
        } else {
          buf[k] = clr;
        }
      }
    }
  };
  if (W > Ht) {
    // The longer side moves one pixel per disc and the other follows by integer division. With
    // equal end points both sides are 2R, no loop runs, and the division by 0 is never reached.
    for (int k = 0; k < W - 2 * R; ++k) disc(R + k, R + k * (Ht - 2 * R) / (W - 2 * R));
  } else {
    for (int k = 0; k < Ht - 2 * R; ++k) disc(R + k * (W - 2 * R) / (Ht - 2 * R), R + k);
  }
  for (int j = 0; j < Ht; ++j) {
    for (int i = 0; i < W; ++i) {
      const int x = x0 + i, y = y0 + j;
      // Alpha 0 stands for unpainted. A stroke colour that itself has alpha 0 is therefore
      // replaced by the picture here and leaves no trace on it.
      if (inside(pic, x, y) && buf[i + j * W].a == 0) buf[i + j * W] = pic.getPixel(x, y);
      if (St && inside(st, x, y)) cv.mask[x + y * st.width()] = mbuf[i + j * W];
    }
  }
  // The block ends one pixel before maxX + R and maxY + R, so being equal to the width or height
  // still fits. A block that sticks out is written pixel by pixel further down, skipping what lies
  // outside.
  if (x0 >= 0 && y0 >= 0 && maxX + R <= pic.width() && maxY + R <= pic.height()) {
    pic.setPixels(x0, y0, W, Ht, buf);
    if (St) st.setPixels(x0, y0, W, Ht, mbuf);
    return;
  }
  for (int j = 0; j < Ht; ++j) {
    for (int i = 0; i < W; ++i) {
      const int x = x0 + i, y = y0 + j;
      if (!inside(pic, x, y)) continue;
      pic.setPixel(x, y, buf[i + j * W]);
      if (St) st.setPixel(x, y, mbuf[i + j * W]);
    }
  }
}

TEST(LineRows, MatchPaintingEveryDiscIntoBuffers) {
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Includes exactly 0.5, which is still open for a line, and the byte values on either side of
  // it.
  const float alphas[] = {0, 0.3f, 0.5f, 127 / 255.0f, 128 / 255.0f, 0.8f, 1};
  auto anyAlpha = [&] { return alphas[pick(0, 6)]; };
  auto anyColour = [&] {
    return Colour{pick(0, 255) / 255.0f, pick(0, 1000) / 1000.0f, 0.25f, anyAlpha()};
  };
  const int radii[] = {1, 3, 10, 15, 25};
  for (int i = 0; i < 300; ++i) {
    Canvas fast(64, 48), slow(64, 48);
    // Open and covered patches, a few transparent picture pixels and card
    // pixels that the mask copy does not know of, as a dab leaves them.
    std::vector<Colour> card(64 * 48), picture(64 * 48, Colour::white());
    for (int y = 0; y < 48; y += 8) {
      for (int x = 0; x < 64; x += 8) {
        const Colour c{0.2f, 0.3f, 0.4f, anyAlpha()};
        for (int k = 0; k < 64; ++k) card[x + k % 8 + (y + k / 8) * 64] = c;
      }
    }
    for (int k = 0; k < 40; ++k) picture[pick(0, 64 * 48 - 1)] = Colour::clear();
    for (Canvas* cv : {&fast, &slow}) {
      cv->picture->setPixels(picture);
      cv->stencil->setPixels(card);
      // The copy takes the floats as they are while the texture rounds them, so alphas such as 0.5
      // reach the line unrounded.
      cv->mask = card;
    }
    for (int k = 0; k < 40; ++k) {
      const int x = pick(0, 63), y = pick(0, 47);
      const Colour mark = anyColour();
      // Set in the texture alone, not in the mask copy. Where a masked line's block covers such a
      // mark it must vanish, and elsewhere it must stay.
      fast.stencil->setPixel(x, y, mark);
      slow.stencil->setPixel(x, y, mark);
    }
    // Three strokes on the same pair of canvases, so the later ones meet paint that the earlier
    // ones left in picture, card and mask copy.
    for (int k = 0; k < 3; ++k) {
      const int R = radii[pick(0, 4)];
      const IVec2 S{pick(-30, 94), pick(-30, 78)};
      // Every seventh case ends with a stroke of equal end points, which has no disc but still
      // rewrites its block when the stencil is in use.
      const IVec2 E = k == 2 && i % 7 == 0 ? S : IVec2{S.x + pick(-40, 40), S.y + pick(-40, 40)};
      const Colour clr = anyColour();
      const bool St = pick(0, 3) != 0;
      strokes::drawLine(fast.target(), R, S, E, clr, St);
      referenceLine(slow, R, S, E, clr, St);
      ASSERT_EQ(fast.picture->getPixels(), slow.picture->getPixels())
          << "case " << i << "." << k << ": R " << R << " S " << S.x << "," << S.y << " E " << E.x
          << "," << E.y << " alpha " << clr.a << " St " << St;
      ASSERT_EQ(fast.stencil->getPixels(), slow.stencil->getPixels()) << "case " << i << "." << k;
      // The copy is compared as floats, so a difference too small to show in the textures is found
      // as well.
      ASSERT_EQ(fast.mask, slow.mask) << "case " << i << "." << k;
    }
  }
}

TEST(Quantising, StrokesRoundColoursLikeSetPixel) {
  Canvas cv(4, 4);
  Texture ref(1, 1);
  for (int i = 0; i <= 2600; ++i) {
    // Steps of a tenth of a level, so every rounding half comes up.
    const float v = (i - 20) / 2550.0f;
    const Colour c{v, 1 - v, v * 0.5f, 1};
    // Radius 1 and a length of one pixel give one disc of a single pixel, (1, 1), since no other
    // offset has a square sum below 1.
    strokes::drawLine(cv.target(), 1, {1, 1}, {2, 1}, c, false);
    ref.setPixel(0, 0, c);
    ASSERT_EQ(cv.picture->getPixel(1, 1), ref.getPixel(0, 0)) << v;
  }
  // The floats right beside every halfway point, where a product rounded to
  // float lands on the half.
  for (int k = 0; k < 255; ++k) {
    const float mid = static_cast<float>((k + 0.5) / 255.0);
    // Halfway points are where two ways of rounding part first: a neighbour one float away must
    // still go to its own side, as it does in setPixel.
    for (float v : {std::nextafter(mid, 0.0f), std::nextafter(mid, 1.0f)}) {
      const Colour c{v, v, v, 1};
      strokes::drawLine(cv.target(), 1, {1, 1}, {2, 1}, c, false);
      ref.setPixel(0, 0, c);
      // Compares the stored values directly: row 1, column 1 of a texture 4 wide with four
      // channels per pixel. One channel is enough, as red, green and blue are all v.
      ASSERT_EQ(cv.picture->data()[(1 * 4 + 1) * 4], ref.data()[0]) << v;
    }
  }
}

}  // namespace
}  // namespace pindora
