#include "stencils/MovingColor.h"

#include <gtest/gtest.h>

#include "stencils/AutoPaintController.h"
#include "stencils/Roller.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

struct FlightScene : test::SceneFixture {
  Roller* roller = nullptr;
  AutoPaintController* apc = nullptr;
  Object* blobTemplate = nullptr;
  Object* dest[3] = {};

  FlightScene() {
    scene->beginBuild();
    Object* pc = scene->createObject("PaintController");
    pc->setTag("PaintController");
    apc = pc->add<AutoPaintController>();
    Object* r = scene->createObject("Roller");
    r->setTag("Roller");
    roller = r->add<Roller>();
    roller->mat = std::make_shared<Material>();
    apc->rll = roller;
    const char* tags[] = {"Dest1", "Dest2", "Dest3"};
    for (int i = 0; i < 3; ++i) {
      dest[i] = scene->createObject(tags[i]);
      dest[i]->setTag(tags[i]);
      dest[i]->setPosition({static_cast<float>(i), 5, 0});
    }
    // Templates wait under a switched-off root; their copies come up active.
    Object* templates = scene->createObject("Templates");
    templates->setActive(false);
    blobTemplate = scene->createObject("Blob", templates);
    blobTemplate->setLocalScale({2, 2, 2});
    blobTemplate->add<MovingColor>()->Speed = 10;
    scene->finishBuild();
    frames(1);
  }

  // What a swatch does: pick the colour, then copy the blob next to itself.
  MovingColor* pick(const Colour& c) {
    apc->AddColorInGradient(c);
    Object* blob = scene->instantiate(*blobTemplate);
    blob->setPosition({0, 1, 0});
    return blob->get<MovingColor>();
  }
};

TEST(MovingColor, FliesToTheLandingPointOfItsPlaceAndShrinks) {
  FlightScene s;
  const Colour colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    MovingColor* mc = s.pick(colours[i]);
    EXPECT_EQ(mc->Destination, i + 1);
    EXPECT_EQ(mc->Dest.get(), s.dest[i]);
    // Measured where the copy was made, before the swatch placed it.
    EXPECT_FLOAT_EQ(mc->OriginDistance, glm::distance(Vec3(0, 0, 0), s.dest[i]->position()));
    Object* blob = &mc->object();
    s.frames(5, 0.02f);
    ASSERT_NE(s.scene->find(blob->name()), nullptr);
    const float d = glm::distance(blob->position(), s.dest[i]->position());
    EXPECT_NEAR(blob->localScale().x, 2 * (0.5f * d / mc->OriginDistance + 0.5f), 1e-4);
    // The roller takes the new colour only when the blob lands.
    EXPECT_EQ(s.roller->gColor[i], Colour::white());
    s.frames(60, 0.02f);
    EXPECT_TRUE(s.scene->findComponents<MovingColor>().empty());
    EXPECT_EQ(s.roller->gColor[i], colours[i]);
  }
}

TEST(MovingColor, TakesTheGradientOfTheMomentItLands) {
  FlightScene s;
  s.pick({1, 0, 0, 1});
  // The stencil is finished while the blob is in flight.
  s.frames(3, 0.02f);
  s.apc->ClearGradient();
  s.roller->ClearGradient();
  s.frames(60, 0.02f);
  EXPECT_EQ(s.roller->gColor, (std::vector<Colour>(3, Colour::white())));
}

}  // namespace
}  // namespace pindora
