// The time-lapse of a picture played with real input: replaying what was
// recorded paints the same bytes as the play did, at every stencil's end and
// at the picture's, through the line brushes and the roller, strokes over the
// card borders, a roller that turns back, and a see-through coat whose second coat goes
// through the card.

#include <gtest/gtest.h>

#include <cstring>

#include "canvas/PaintingScene.h"
#include "canvas/TimeLapse.h"
#include "stencils/AutoPaintController.h"
#include "stencils/StencilManager.h"

namespace pindora {
namespace {

using test::PaintingOptions;
using test::PaintingScene;

bool sameBytes(const Texture& a, const Texture& b) {
  return a.byteSize() == b.byteSize() && std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

struct Checkpoint {
  size_t calls;
  std::vector<uint8_t> picture;
};

TEST(TimeLapse, ReplayPaintsWhatThePlayPaintedAtEveryStencilEnd) {
  PaintingOptions opt;
  opt.fullLevel = true;
  PaintingScene s(opt);
  s.start();
  s.waitForCard();
  std::vector<Checkpoint> checkpoints;
  auto checkpoint = [&] {
    const Texture& p = *s.picture;
    checkpoints.push_back({s.canvas->timeLapse.record().calls.size(),
                           std::vector<uint8_t>(p.data(), p.data() + p.byteSize())});
  };

  // First band (x 23 to 200): a pencil line over its right border and back,
  // a see-through marker coated twice over it, then a roller stroke that
  // doubles back and covers the band.
  s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Pencil);
  s.tap(PaintingScene::overSwatch(0));
  s.stroke(
      {PaintingScene::over(150, 60), PaintingScene::over(260, 80), PaintingScene::over(180, 120)});
  for (int i = 0; i < 2; ++i) s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Marker);
  s.apc->SetColor({0.9f, 0.2f, 0.6f, 0.4f});
  for (int coat = 0; coat < 2; ++coat) {
    s.stroke({PaintingScene::over(170, 300), PaintingScene::over(240, 310)});
  }
  s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Roller);
  for (int k = 0; k < 3; ++k) {
    s.tap(PaintingScene::overSwatch(k));
    s.wait(0.4f);
  }
  s.stroke({PaintingScene::over(111, 2), PaintingScene::over(111, 200),
            PaintingScene::over(113, 120), PaintingScene::over(111, 260),
            PaintingScene::over(111, 383)});
  if (s.sm->actualStencil == 0) s.upright(111, 2, 383);
  ASSERT_EQ(s.sm->actualStencil, 1);
  checkpoint();
  s.waitForCard();

  // Second and third bands: the roller far over both borders.
  for (int band = 1; band < 3; ++band) {
    s.tap(PaintingScene::overSwatch(band - 1));
    s.wait(0.4f);
    s.tap(PaintingScene::overSwatch(band));
    s.upright(band == 1 ? 280 : 432, 2, 383);
    ASSERT_EQ(s.sm->actualStencil, band + 1);
    checkpoint();
    if (band == 1) s.waitForCard();
  }

  const TimeLapse::Record& record = s.canvas->timeLapse.record();
  ASSERT_EQ(record.cards.size(), 3u);
  TimeLapse::Replay replay(record);
  EXPECT_TRUE(sameBytes(replay.picture(), *s.white));
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    SCOPED_TRACE("stencil " + std::to_string(i));
    replay.stepTo(checkpoints[i].calls);
    const Texture& p = replay.picture();
    ASSERT_EQ(p.byteSize(), checkpoints[i].picture.size());
    EXPECT_EQ(std::memcmp(p.data(), checkpoints[i].picture.data(), p.byteSize()), 0);
  }
  EXPECT_TRUE(replay.finished());
  EXPECT_TRUE(sameBytes(replay.picture(), *s.picture));
  // The play's paint is still there; a replay works on copies.
  EXPECT_FALSE(sameBytes(*s.picture, *s.white));
}

TEST(TimeLapse, AnUndoneStrokeIsTakenOutOfTheReplay) {
  PaintingOptions opt;
  opt.strokeUndo = true;
  PaintingScene s(opt);
  s.start();
  s.waitForCard();
  s.tap(PaintingScene::overToolButton());  // pencil
  s.stroke({PaintingScene::over(100, 100), PaintingScene::over(240, 120)});
  const Texture before(*s.picture);
  s.stroke({PaintingScene::over(120, 300), PaintingScene::over(260, 200)});
  // A stroke that paints nothing, which the undo does not keep: a roller
  // tap.
  for (int i = 0; i < 3; ++i) s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Roller);
  s.tap(PaintingScene::over(300, 300));
  s.undo->Undo();
  ASSERT_TRUE(sameBytes(*s.picture, before));
  TimeLapse::Replay replay(s.canvas->timeLapse.record());
  replay.stepTo(replay.total());
  EXPECT_TRUE(sameBytes(replay.picture(), before));
  // Painting on after the undo, the replay follows again.
  s.tap(PaintingScene::overToolButton());
  s.stroke({PaintingScene::over(60, 200), PaintingScene::over(180, 250)});
  TimeLapse::Replay again(s.canvas->timeLapse.record());
  again.stepTo(again.total());
  EXPECT_TRUE(sameBytes(again.picture(), *s.picture));
}

TEST(TimeLapse, ANewPictureStartsANewRecord) {
  PaintingScene s;
  s.start();
  s.waitForCard();
  s.tap(PaintingScene::overToolButton());
  s.tap(PaintingScene::over(100, 100));
  ASSERT_EQ(s.canvas->timeLapse.record().calls.size(), 1u);
  // Another picture texture in the same canvas, as a level switch without
  // a reload would give.
  s.canvas->tex = std::make_shared<Texture>(*s.white);
  s.tap(PaintingScene::over(120, 100));
  const TimeLapse::Record& record = s.canvas->timeLapse.record();
  ASSERT_EQ(record.calls.size(), 1u);
  TimeLapse::Replay replay(record);
  replay.step();
  EXPECT_TRUE(sameBytes(replay.picture(), *s.canvas->tex));
  // A cleared record replays nothing.
  s.canvas->timeLapse.clear();
  EXPECT_TRUE(s.canvas->timeLapse.empty());
  TimeLapse::Replay none(s.canvas->timeLapse.record());
  EXPECT_FALSE(none.step());
}

}  // namespace
}  // namespace pindora
