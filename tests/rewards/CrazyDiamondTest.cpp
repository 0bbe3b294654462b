#include "rewards/CrazyDiamond.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/ui.h"
#include "rewards/DiamondMoving.h"
#include "rewards/DisProfit.h"
#include "rewards/UiPlacement.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

const Colour kRed{1, 0, 0, 1};
const Colour kBlue{0, 0, 1, 1};
const Colour kGreen{0, 1, 0, 1};

// The painting screen: a canvas with the money icon, the pop-up place, the
// collector, the profit label and a switched-off diamond template.
struct PayoutScene : test::SceneFixture {
  CrazyDiamond* cd = nullptr;
  DisProfit* profit = nullptr;
  UiText* profitText = nullptr;
  Object* dpos = nullptr;

  PayoutScene() {
    scene->beginBuild();
    Object* canvas = scene->createObject("GamePlay");
    canvas->setTag("GamePlayCanvas");
    canvas->add<UiCanvas>();
    Object* icon = scene->createObject("MoneyIcon", canvas);
    icon->setTag("MainDiamond");
    icon->add<UiImage>()->position = {500, 300};
    dpos = scene->createObject("DPos", canvas);
    dpos->add<UiElement>()->position = {-200, -100};
    Object* diamond = scene->createObject("Diamond");
    diamond->add<UiImage>()->size = {40, 40};
    diamond->add<DiamondMoving>();
    diamond->setActive(false);
    Object* collector = scene->createObject("Collector");
    collector->setTag("CrazyDiamond");
    cd = collector->add<CrazyDiamond>();
    cd->DPos = dpos->get<UiElement>();
    cd->Diamond = diamond;
    cd->MaxTime = 0.5f;
    Object* label = scene->createObject("Profit", canvas);
    label->setTag("DisProfit");
    profitText = label->add<UiText>();
    profit = label->add<DisProfit>();
    scene->finishBuild();
    frames(1);
  }

  // What a finished stencil does with the collector.
  void finishStencil(std::initializer_list<Colour> used) {
    for (const Colour& c : used) cd->AddColorInCollection(c);
    profit->ShowProfit(CrazyDiamond::kValue * static_cast<int>(cd->PartialColorCollector.size()));
    cd->DiamondIsActive = true;
  }
  int flying() const { return static_cast<int>(scene->findComponents<DiamondMoving>().size()); }
};

TEST(CrazyDiamond, CollectsEachColourOncePerPicture) {
  PayoutScene s;
  s.cd->AddColorInCollection(kRed);
  s.cd->AddColorInCollection(kBlue);
  s.cd->AddColorInCollection({1, 0, 0, 1.0000001f});  // equal within the colour tolerance
  s.cd->AddColorInCollection(kRed);
  EXPECT_EQ(s.cd->ColorCollector, (std::vector<Colour>{kRed, kBlue}));
  EXPECT_EQ(s.cd->PartialColorCollector, (std::vector<Colour>{kRed, kBlue}));
}

TEST(CrazyDiamond, TwoNewColoursPayTwoDiamondsAndAReusedOneNothing) {
  PayoutScene s;
  const float dt = 1.0f / 32;  // MaxTime is 16 frames
  s.finishStencil({kRed, kBlue});
  EXPECT_EQ(s.profitText->text, "+100");
  s.frames(1, dt);
  EXPECT_EQ(s.flying(), 1);  // the first payout of a picture starts at once
  s.frames(16, dt);
  EXPECT_EQ(s.flying(), 1);
  s.frames(1, dt);
  EXPECT_EQ(s.flying(), 2);
  EXPECT_TRUE(s.cd->PartialColorCollector.empty());
  s.frames(1, dt);
  EXPECT_FALSE(s.cd->DiamondIsActive);
  s.frames(80, dt);
  EXPECT_EQ(s.flying(), 0);
  EXPECT_EQ(s.store.getInt("Money"), 100);

  // The next stencil reuses red and adds green: only green pays, after a wait.
  s.finishStencil({kRed, kGreen});
  EXPECT_EQ(s.profitText->text, "+50");
  s.frames(16, dt);
  EXPECT_EQ(s.flying(), 0);
  s.frames(1, dt);
  EXPECT_EQ(s.flying(), 1);
  s.frames(80, dt);
  EXPECT_EQ(s.store.getInt("Money"), 150);

  // Nothing new: "+0" and no diamond.
  s.finishStencil({kBlue, kRed});
  EXPECT_EQ(s.profitText->text, "+0");
  s.frames(40, dt);
  EXPECT_EQ(s.flying(), 0);
  EXPECT_EQ(s.store.getInt("Money"), 150);
  EXPECT_EQ(s.cd->ColorCollector.size(), 3u);
}

TEST(CrazyDiamond, DiamondsPopUpNearTheirPlaceAndLandOnTheIcon) {
  PayoutScene s;
  s.finishStencil({kRed});
  s.frames(1, 0.02f);
  auto diamonds = s.scene->findComponents<DiamondMoving>();
  ASSERT_EQ(diamonds.size(), 1u);
  Object& d = diamonds[0]->object();
  const Vec3 at = placeOf(*s.dpos);
  const Vec3 popped = placeOf(d);
  EXPECT_LE(std::abs(popped.x - at.x), 70);
  EXPECT_LE(std::abs(popped.y - at.y), 70);

  // Under the interface root now, still where it popped up, waiting a second.
  s.frames(1, 0.02f);
  EXPECT_EQ(d.parent(), s.scene->findWithTag("GamePlayCanvas"));
  s.frames(45, 0.02f);
  EXPECT_NEAR(placeOf(d).x, popped.x, 1e-3);
  EXPECT_NEAR(placeOf(d).y, popped.y, 1e-3);
  EXPECT_EQ(s.store.getInt("Money"), 0);

  // Then it closes in on the icon and pays on arrival.
  s.frames(10, 0.02f);
  const Vec3 icon = placeOf(*s.scene->findWithTag("MainDiamond"));
  EXPECT_LT(glm::distance(placeOf(d), icon), glm::distance(popped, icon) * 0.5f);
  s.frames(100, 0.02f);
  EXPECT_EQ(s.flying(), 0);
  EXPECT_EQ(s.store.getInt("Money"), 50);
}

TEST(DiamondMoving, HapticAtTheStartOfEachFlightOnlyWithSoundOptionOn) {
  for (int sound : {-1, 0, 1}) {
    PayoutScene s;
    if (sound >= 0) s.store.setInt("Sound0", sound);
    s.store.setInt("Money", 7);
    s.finishStencil({kRed, kBlue, kGreen});
    s.frames(200, 0.02f);
    EXPECT_EQ(s.store.getInt("Money"), 157) << "Sound0 " << sound;
    EXPECT_EQ(s.services.haptics.calls.size(), sound == 1 ? 3u : 0u) << "Sound0 " << sound;
    for (auto& tap : s.services.haptics.calls) {
      EXPECT_FLOAT_EQ(tap.amplitude, 0.25f);
      EXPECT_FLOAT_EQ(tap.frequency, 0.25f);
    }
  }
}

// A game at 10 frames a second (the window's longest frame) or a headless
// run at a second a frame still lands every diamond and pays it.
TEST(DiamondMoving, LandsAndPaysAtAnyFrameTime) {
  for (float dt : {0.02f, 0.05f, 0.1f, 0.5f, 1.0f}) {
    PayoutScene s;
    s.finishStencil({kRed, kBlue});
    s.frames(static_cast<int>(std::ceil(6.0f / dt)), dt);
    EXPECT_EQ(s.flying(), 0) << "dt " << dt;
    EXPECT_EQ(s.store.getInt("Money"), 100) << "dt " << dt;
  }
}

// A balance near the top of the 32-bit range stops there instead of wrapping
// round to a large debt.
TEST(DiamondMoving, MoneySaturatesAtTheTopOfItsRange) {
  PayoutScene s;
  s.store.setInt("Money", INT32_MAX - 60);
  s.finishStencil({kRed, kBlue, kGreen});
  s.frames(200, 0.02f);
  EXPECT_EQ(s.flying(), 0);
  EXPECT_EQ(s.store.getInt("Money"), INT32_MAX);
}

TEST(DisProfit, ShowsTheProfitForASecondThenFades) {
  PayoutScene s;
  EXPECT_EQ(s.profitText->colour.a, 0);
  s.profit->ShowProfit(150);
  EXPECT_EQ(s.profitText->text, "+150");
  const float dt = 1.0f / 32;
  s.frames(32, dt);
  EXPECT_EQ(s.profitText->colour.a, 1);
  s.frames(16, dt);
  EXPECT_EQ(s.profitText->colour.a, 0.5f);
  s.frames(20, dt);
  EXPECT_EQ(s.profitText->colour.a, 0);
  EXPECT_EQ(s.profit->Timer, 0);
}

}  // namespace
}  // namespace pindora
