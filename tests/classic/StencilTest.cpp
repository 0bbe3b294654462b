// The classic stencil cards: their entrance, the three legs between rest,
// the second pose and the picture, the presses that start them, and the
// mask they hand to the canvas.

#include <gtest/gtest.h>

#include "classic/ClassicScene.h"

namespace pindora {
namespace {

using test::ClassicScene;

bool onPose(const Object& card, const Object& pose) {
  return glm::distance(card.position(), pose.position()) < 1e-5f &&
         angleBetween(card.rotation(), pose.rotation()) < 1e-3f &&
         card.localScale() == pose.localScale();
}

struct Cards : ClassicScene {
  Cards() {
    start();
    wait(0.6f);  // the entrance
  }
  Object& first(int i) { return *stencils[i]->firstPose(); }
  Object& second(int i) { return *stencils[i]->SecondPose; }
  bool settled() {
    for (Stencil* st : stencils) {
      if (!st->OnPosition) return false;
    }
    return true;
  }
  // Frames until every card is on its pose again.
  float timeToSettle() {
    float t = 0;
    do {
      frame(Vec2(0, 0), false);
      t += kDt;
    } while (!settled() && t < 2);
    return t;
  }
};

TEST(Stencil, EntersFromTwoUnitsOutInHalfASecond) {
  ClassicScene s;
  const Vec3 rest = s.cards[1]->position();
  s.start();
  Stencil& st = *s.stencils[1];
  ASSERT_NE(st.firstPose(), nullptr);
  EXPECT_EQ(st.firstPose()->name(), "Card1_FirstPose");
  EXPECT_EQ(st.firstPose()->position(), rest);
  EXPECT_EQ(st.Status, Stencil::Entering);
  // Pressing it while it comes in does nothing.
  s.tap(s.at(s.cards[1]));
  EXPECT_EQ(st.Status, Stencil::Entering);
  float t = 2 * ClassicScene::kDt;
  while (!st.OnPosition && t < 2) {
    s.frame(Vec2(0, 0), false);
    t += ClassicScene::kDt;
  }
  EXPECT_NEAR(t, 0.5f, 2 * ClassicScene::kDt);
  EXPECT_EQ(st.Status, Stencil::Home);
  EXPECT_TRUE(onPose(*s.cards[1], *st.firstPose()));
}

TEST(Stencil, CardsTravelTheirLegsInAQuarterSecond) {
  Cards s;
  // A press on a resting card offers them all.
  s.tap(s.at(s.cards[0]));
  for (Stencil* st : s.stencils) EXPECT_EQ(st->Status, Stencil::ToSecond);
  EXPECT_NEAR(s.timeToSettle(), 0.25f, 1.5f * ClassicScene::kDt);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(onPose(*s.cards[i], s.second(i))) << i;

  // A press on an offered card lays it on the picture; the others go home.
  s.tap(s.at(s.cards[1]));
  EXPECT_EQ(s.stencils[1]->Status, Stencil::ToPicture);
  EXPECT_EQ(s.stencils[0]->Status, Stencil::HomeFromSecond);
  EXPECT_TRUE(s.canvas->HasAStencil);
  EXPECT_EQ(s.canvas->StencilTexture, s.masks[1]);
  EXPECT_EQ(s.canvas->allStColor, s.masks[1]->getPixels());
  EXPECT_NEAR(s.timeToSettle(), 0.25f, 1.5f * ClassicScene::kDt);
  EXPECT_TRUE(onPose(*s.cards[1], *s.drawing));
  EXPECT_FALSE(s.cards[1]->get<BoxCollider>()->enabled());
  for (int i : {0, 2}) {
    EXPECT_TRUE(onPose(*s.cards[i], s.first(i))) << i;
    EXPECT_EQ(s.stencils[i]->Status, Stencil::Home);
    EXPECT_TRUE(s.cards[i]->get<BoxCollider>()->enabled());
  }

  // A resting card's press sends the laid one home and lifts the mask.
  s.tap(s.at(s.cards[2]));
  EXPECT_FALSE(s.canvas->HasAStencil);
  EXPECT_EQ(s.stencils[1]->Status, Stencil::Home);
  EXPECT_NEAR(s.timeToSettle(), 0.25f, 1.5f * ClassicScene::kDt);
  EXPECT_TRUE(onPose(*s.cards[1], s.first(1)));
  EXPECT_TRUE(s.cards[1]->get<BoxCollider>()->enabled());
  // The next press offers them all again.
  s.tap(s.at(s.cards[2]));
  for (Stencil* st : s.stencils) EXPECT_EQ(st->Status, Stencil::ToSecond);
}

TEST(Stencil, PressesDuringAnyMotionAreIgnored) {
  Cards s;
  s.tap(s.at(s.cards[0]));
  // Pressing a card on its way to the second pose does nothing.
  s.tap(s.at(s.cards[1]));
  for (Stencil* st : s.stencils) EXPECT_EQ(st->Status, Stencil::ToSecond);
  s.wait(0.3f);
  s.tap(s.at(s.cards[1]));
  s.wait(0.3f);
  // Card 2 lifts card 1; card 0 rests all along, yet while card 1 flies
  // home a press on card 0 must not offer the cards.
  s.tap(s.at(s.cards[2]));
  ASSERT_FALSE(s.stencils[1]->OnPosition);
  ASSERT_TRUE(s.stencils[0]->OnPosition);
  s.tap(s.at(s.cards[0]));
  for (Stencil* st : s.stencils) EXPECT_EQ(st->Status, Stencil::Home);
  s.wait(0.3f);
  s.tap(s.at(s.cards[0]));
  for (Stencil* st : s.stencils) EXPECT_EQ(st->Status, Stencil::ToSecond);
}

TEST(Stencil, ACardAlwaysComesToRestAtItsOwnSize) {
  Cards s;
  // Uneven frames make a leg end a step early or late.
  const float steps[] = {0.013f, 0.021f, 0.017f, 0.0155f};
  auto run = [&](float seconds) {
    int k = 0;
    for (float t = 0; t < seconds; t += steps[k % 4], ++k) {
      s.scene->setPointer(Vec2(0, 0), false);
      s.scene->frame(steps[k % 4]);
    }
  };
  for (int trip = 0; trip < 3; ++trip) {
    s.tap(s.at(s.cards[0]));
    run(0.4f);
    EXPECT_EQ(s.cards[0]->localScale(), s.second(0).localScale()) << trip;
    s.tap(s.at(s.cards[0]));
    run(0.4f);
    s.tap(s.at(s.cards[2]));
    run(0.4f);
    EXPECT_EQ(s.cards[0]->localScale(), s.first(0).localScale()) << trip;
  }
}

}  // namespace
}  // namespace pindora
