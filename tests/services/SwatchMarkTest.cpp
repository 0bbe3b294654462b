// Colour help: names and symbols of the swatch colours.

#include <gtest/gtest.h>

#include <set>

#include "platform/registry.h"
#include "services/SwatchMark.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

// Turns hex colours into swatches and checks the name and symbol that SwatchMark gives each one. A
// text that cannot be read is reported as a failure with the text itself, and the test goes on.
Colour hex(const std::string& text) {
  Colour c;
  std::string err;
  EXPECT_TRUE(readColour(text, c, err)) << text;
  return c;
}

TEST(SwatchMark, ColoursGetTheirFamilyAndShade) {
  struct Case {
    const char* colour;
    const char* name;
    // A dark shade doubles its family's symbol: Brown is ♣ and Dark brown ♣♣. Light blue has the
    // outlined form of Blue's ■.
    const char* symbol;
  } cases[] = {
      {"#e0553f", "Red", "▲"},          {"#ff8fb1", "Light pink", "♡"},
      {"#ffb36b", "Orange", "◆"},       {"#ffe066", "Yellow", "★"},
      {"#7ccf5b", "Green", "●"},        {"#3f9b45", "Dark green", "●●"},
      {"#8fd3f4", "Light blue", "□"},   {"#4aa8e0", "Blue", "■"},
      {"#c9a7f0", "Light purple", "♤"}, {"#b07a4f", "Brown", "♣"},
      {"#ffffff", "White", "✚"},        {"#000000", "Black", "✖"},
      {"#808080", "Grey", "▼"},         {"#8d6e63", "Dark brown", "♣♣"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(SwatchMark::colourName(hex(c.colour)), c.name) << c.colour;
    EXPECT_EQ(SwatchMark::symbol(hex(c.colour)), c.symbol) << c.colour;
  }
  // Every name it can give is among the names the translations cover.
  std::set<std::string> names;
  for (auto& n : SwatchMark::allNames()) names.insert(n);
  // A name missing from allNames() would reach the player untranslated, so each name produced here
  // is looked up.
  for (auto& c : cases) EXPECT_TRUE(names.count(SwatchMark::colourName(hex(c.colour))));
}

}  // namespace
}  // namespace pindora::test
