/*
 * Checks a level label's text, its fade during the second second and its removal.
 */
#include "stencils/LevelLabel.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(LevelLabel, ShowsTheLevelNumberForASecondThenFadesAndGoes) {
  // The stored level counts from 0: 0 shows "Level 1" and 6 shows "Level 7".
  for (int stored : {0, 6}) {
    test::SceneFixture s;
    s.store.setInt("actualLevel", stored);
    s.scene->beginBuild();
    Object* o = s.scene->createObject("LevelLabel");
    auto* text = o->add<UiText>();
    o->add<LevelLabel>()->text = text;
    s.scene->finishBuild();
    EXPECT_EQ(text->text, "Level " + std::to_string(stored + 1));

    // A power of two adds up without rounding, so after 48 frames, 1.5 s, alpha can be compared
    // with exactly 0.5.
    const float dt = 1.0f / 32;
    s.frames(32, dt);  // one second: still opaque
    EXPECT_EQ(text->colour.a, 1);
    s.frames(16, dt);
    EXPECT_EQ(text->colour.a, 0.5f);
    s.frames(17, dt);  // two seconds and a frame: the label ran out
    EXPECT_LT(text->colour.a, 0);
    EXPECT_NE(s.scene->find("LevelLabel"), nullptr);
    // Alpha drops below zero one frame before the object goes, hence the separate step.
    s.frames(1, dt);
    EXPECT_EQ(s.scene->find("LevelLabel"), nullptr);
  }
}

}  // namespace
}  // namespace pindora
