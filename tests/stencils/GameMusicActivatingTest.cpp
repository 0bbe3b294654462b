/*
 * Checks how a chance from 0 to 1 maps to one of two tunes, and that Activate starts a tune and
 * shows the block. The mapping is tested apart with fixed chances.
 */
#include "stencils/GameMusicActivating.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace pindora {
namespace {

TEST(GameMusicActivating, RoundsTheChanceToTheNearestTuneWithHalfToTheFirst) {
  EXPECT_EQ(GameMusicActivating::tuneIndex(0.0f), 0);
  EXPECT_EQ(GameMusicActivating::tuneIndex(0.49f), 0);
  EXPECT_EQ(GameMusicActivating::tuneIndex(0.5f), 0);
  EXPECT_EQ(GameMusicActivating::tuneIndex(0.51f), 1);
  EXPECT_EQ(GameMusicActivating::tuneIndex(1.0f), 1);
}

TEST(GameMusicActivating, PlaysATuneAndShowsTheBlock) {
  test::SceneFixture s;
  auto a = std::make_shared<AudioClip>();
  auto b = std::make_shared<AudioClip>();
  a->length = b->length = 60;
  s.scene->beginBuild();
  Object* block = s.scene->createObject("CamBlock");
  // Starts switched off, so finding it active later proves that Activate did it.
  block->setActive(false);
  Object* o = s.scene->createObject("Music");
  auto* source = o->add<AudioSource>();
  auto* music = o->add<GameMusicActivating>();
  music->AS = source;
  music->clip = {a, b};
  music->CamBlock = block;
  s.scene->finishBuild();

  music->Activate();
  // Either clip is accepted, because the test does not control which one is picked.
  EXPECT_TRUE(source->clip == a || source->clip == b);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(block->activeSelf());
}

}  // namespace
}  // namespace pindora
