#include "rewards/BiggerSmaller.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(BiggerSmaller, SwellsToOneAndAQuarterAndBackInOneSecond) {
  test::SceneFixture s;
  s.scene->beginBuild();
  Object* o = s.scene->createObject("Swatch");
  o->setLocalScale({2, 4, 1});
  auto* bs = o->add<BiggerSmaller>();
  bs->setEnabled(false);
  s.scene->finishBuild();
  s.frames(1);

  const float dt = 1.0f / 32;
  bs->setEnabled(true);
  float largest = 0;
  int frames = 0;
  for (; bs->enabled() && frames < 100; ++frames) {
    s.frames(1, dt);
    largest = std::max(largest, o->localScale().x);
    if (frames == 5) bs->setEnabled(true);  // switching on while it runs changes nothing
  }
  EXPECT_FLOAT_EQ(largest, 2.5f);
  EXPECT_EQ(frames, 33);  // one second and the frame that ends it
  EXPECT_EQ(o->localScale(), Vec3(2, 4, 1));

  // Once done, switching it on starts a new swell from the scale of the moment.
  o->setLocalScale({1, 1, 1});
  bs->setEnabled(true);
  s.frames(16, dt);
  EXPECT_FLOAT_EQ(o->localScale().y, 1 + 0.5f * (15.0f / 32));
}

}  // namespace
}  // namespace pindora
