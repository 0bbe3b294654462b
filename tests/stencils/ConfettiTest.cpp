#include "stencils/Confetti.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(Confetti, PiecesFallThroughTheScreenAndStopComingAfterTheirTime) {
  test::SceneFixture s;
  s.scene->beginBuild();
  Object* canvas = s.scene->createObject("Canvas");
  canvas->add<UiCanvas>();
  Object* konfetti = s.scene->createObject("Konfetti", canvas);
  auto* c = konfetti->add<Confetti>();
  c->Count = 20;
  c->Duration = 2;
  konfetti->setActive(false);
  s.scene->finishBuild();
  s.frames(1);

  konfetti->setActive(true);
  auto pieces = konfetti->getAllInChildren<UiImage>();
  ASSERT_EQ(pieces.size(), 20u);
  auto onScreen = [&] {
    int n = 0;
    for (UiImage* p : pieces) n += p->position.y > -360 - c->PieceSize.y && p->position.y < 360;
    return n;
  };
  EXPECT_EQ(onScreen(), 0);  // they start above the top
  s.frames(90, 1.0f / 30);
  EXPECT_GT(onScreen(), 0);
  s.frames(300, 1.0f / 30);
  EXPECT_EQ(onScreen(), 0);  // all fell off once the time ran out

  // Shown again, the same pieces fall anew.
  konfetti->setActive(false);
  konfetti->setActive(true);
  EXPECT_EQ(konfetti->getAllInChildren<UiImage>().size(), 20u);
  s.frames(90, 1.0f / 30);
  EXPECT_GT(onScreen(), 0);
}

}  // namespace
}  // namespace pindora
