/*
 * Checks the end screen's count-up against a real colour collector. The total's object stays
 * switched off until the colours are in. Then the label is read once a frame until the counter
 * disables itself.
 */
#include "rewards/GameResult.h"

#include <gtest/gtest.h>

#include "rewards/CrazyDiamond.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(GameResult, CountsUpByTwoToFiftyPerColourOfThePicture) {
  for (int colours : {0, 1, 4}) {
    test::SceneFixture s;
    s.scene->beginBuild();
    auto* cd = s.scene->createObject("Collector")->add<CrazyDiamond>();
    Object* end = s.scene->createObject("Total");
    auto* table = end->add<UiText>();
    auto* result = end->add<GameResult>();
    result->CD = cd;
    end->setActive(false);
    s.scene->finishBuild();
    s.frames(1);
    // The collector skips a colour it already holds, so the reds differ by 0.1 to count
    // separately.
    for (int i = 0; i < colours; ++i) cd->AddColorInCollection({i * 0.1f, 0, 0, 1});

    end->setActive(true);
    s.frames(1);
    std::vector<int> shown;
    // Four colours take 100 steps to reach 200, so the cap of 200 only ends a counter that never
    // stops.
    for (int frame = 0; frame < 200 && result->enabled(); ++frame) {
      ASSERT_EQ(table->text.substr(0, 1), "+");
      shown.push_back(std::stoi(table->text.substr(1)));
      s.frames(1);
    }
    std::vector<int> expected;
    for (int n = 2; n <= 50 * colours; n += 2) expected.push_back(n);
    EXPECT_EQ(shown, expected) << colours << " colours";
    EXPECT_EQ(table->text, "+" + std::to_string(50 * colours));
    EXPECT_FALSE(result->enabled());
  }
}

}  // namespace
}  // namespace pindora
