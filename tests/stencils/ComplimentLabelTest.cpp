/*
 * Checks that a label's text stays hidden for about a second after its object is switched on and
 * then shows one of the given strings.
 */
#include "stencils/ComplimentLabel.h"

#include <gtest/gtest.h>

#include <set>

#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(ComplimentLabel, ShowsOneOfTheComplimentsASecondAfterItIsSwitchedOn) {
  test::SceneFixture s;
  s.scene->beginBuild();
  Object* o = s.scene->createObject("Compliment");
  auto* text = o->add<UiText>();
  auto* label = o->add<ComplimentLabel>();
  label->compliment = {"Great!", "Wonderful!", "Superb!"};
  label->text = text;
  o->setActive(false);
  s.scene->finishBuild();

  std::set<std::string> seen;
  for (int round = 0; round < 40; ++round) {
    // The label has disabled itself by the end of each round, so it must be enabled again before
    // the object comes back on.
    label->setEnabled(true);
    o->setActive(true);
    EXPECT_FALSE(text->enabled());
    // 24 frames of 0.04 s make 0.96 s, just too early; two more make 1.04 s.
    s.frames(24, 0.04f);
    EXPECT_FALSE(text->enabled());
    s.frames(2, 0.04f);
    EXPECT_TRUE(text->enabled());
    EXPECT_FALSE(label->enabled());
    seen.insert(text->text);
    o->setActive(false);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Great!", "Wonderful!", "Superb!"}));
}

}  // namespace
}  // namespace pindora
