/*
 * Checks what switching on an object with ActivatingVictoryMusic does to the stored level
 * progress, the music and the overlay object. VictoryScene builds and wires the object while it is
 * switched off, and finishPicture switches it on, which is the moment under test. Between the two
 * steps a test can write the store keys, which are read back once the object has come on.
 */
#include "stencils/ActivatingVictoryMusic.h"

#include <gtest/gtest.h>

#include "platform/audio.h"
#include "services/Tallo.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

struct VictoryScene : test::SceneFixture {
  Object* victory = nullptr;
  Object* pulsation = nullptr;
  ActivatingVictoryMusic* avm = nullptr;
  AudioSource* source = nullptr;
  AudioClipPtr music = std::make_shared<AudioClip>();

  // The victory object goes off before finishBuild and stays off through the two settling frames.
  // So a test can still set the store keys, and can see that the source is silent, before anything
  // has reacted.
  explicit VictoryScene(int generalMax) {
    music->name = "victory";
    music->length = 4;
    scene->beginBuild();
    Object* tallo = scene->createObject("Tallo");
    tallo->setTag("Tallo");
    auto* t = tallo->add<Tallo>();
    pulsation = scene->createObject("Pulsation");
    victory = scene->createObject("Victory");
    source = victory->add<AudioSource>();
    avm = victory->add<ActivatingVictoryMusic>();
    avm->AS = source;
    avm->AC = music;
    avm->tallo = t;
    avm->Pulsation = pulsation;
    avm->GeneralMaxLevel = generalMax;
    victory->setActive(false);
    scene->finishBuild();
    frames(2);
  }

  // Needs the object to be off beforehand, since the change from off to on is what counts. The
  // extra frame runs before the expectations look at the result.
  void finishPicture() {
    victory->setActive(true);
    frames(1);
  }
};

// The rows follow one rule: when actualLevel has reached storedMax, the result is actualLevel + 1,
// capped at generalMax; otherwise storedMax stays. So {3, 3, 10} gives 4, {4, 0, 10} keeps 4, and
// {2, 12, 10} would give 13 but stops at 10.
struct MaxLevelCase {
  int storedMax;
  int actualLevel;
  int generalMax;
  int expected;
};

class MaxLevelAfterVictory : public ::testing::TestWithParam<MaxLevelCase> {};

TEST_P(MaxLevelAfterVictory, RaisesOnlyFromTheHighestOpenLevelAndNeverPastTheLast) {
  const MaxLevelCase c = GetParam();
  VictoryScene s(c.generalMax);
  s.store.setInt("MaxLevel", c.storedMax);
  s.store.setInt("actualLevel", c.actualLevel);
  s.finishPicture();
  EXPECT_EQ(s.store.getInt("MaxLevel"), c.expected);
  // The component's own field must agree with the stored value, also when nothing was raised.
  EXPECT_EQ(s.avm->MaxLevel, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaxLevelAfterVictory,
                         ::testing::Values(MaxLevelCase{3, 3, 10, 4},      // next level opens
                                           MaxLevelCase{4, 0, 10, 4},      // replaying an old one
                                           MaxLevelCase{0, 0, 10, 1},      // the very first level
                                           MaxLevelCase{10, 10, 10, 10},   // all are open
                                           MaxLevelCase{9, 9, 10, 10},     // the last one opens
                                           MaxLevelCase{2, 12, 10, 10}));  // never past the last

// With neither key written, the outcome equals that of the {0, 0, 10} row, so absent keys count as
// 0.
TEST(ActivatingVictoryMusic, MissingKeysOpenTheSecondLevel) {
  VictoryScene s(10);
  s.finishPicture();
  EXPECT_EQ(s.store.getInt("MaxLevel"), 1);
}

TEST(ActivatingVictoryMusic, PlaysTheVictoryMusicAndRemovesTheOverlay) {
  VictoryScene s(10);
  EXPECT_FALSE(s.source->isPlaying());
  s.finishPicture();
  EXPECT_EQ(s.source->clip, s.music);
  EXPECT_TRUE(s.source->isPlaying());
  EXPECT_EQ(s.scene->find("Pulsation"), nullptr);

  // Only once: showing the end screen again does not replay it.
  const auto plays = s.source->playCount();
  // Switched off first, so that finishPicture makes a real second switch-on. The play count is
  // compared because isPlaying could not tell a replay from the first playing of the 4-second
  // clip.
  s.victory->setActive(false);
  s.finishPicture();
  EXPECT_EQ(s.source->playCount(), plays);
}

}  // namespace
}  // namespace pindora
