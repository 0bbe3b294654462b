// Taking strokes back: picture, card and white count return exactly to what
// they were, the strokes of a finished stencil stay, and what is kept stays
// within its bounds.

#include <gtest/gtest.h>

#include <vector>

#include "canvas/PaintingScene.h"
#include "canvas/StrokeUndo.h"
#include "canvas/UndoButton.h"
#include "platform/ui.h"

namespace pindora {
namespace {

using test::PaintingOptions;
using test::PaintingScene;

struct Snapshot {
  std::vector<uint8_t> picture, card, mask;
  int white = 0;
};

Snapshot take(PaintingScene& s) {
  Snapshot out;
  const Texture& pic = *s.picture;
  out.picture.assign(pic.data(), pic.data() + pic.byteSize());
  const Texture& card = *s.canvas->StencilTexture;
  out.card.assign(card.data(), card.data() + card.byteSize());
  out.white = s.canvas->GetWhiteSpace();
  return out;
}

void expectSame(const Snapshot& want, PaintingScene& s, const char* when) {
  const Snapshot now = take(s);
  EXPECT_TRUE(now.picture == want.picture) << when << ": the picture differs";
  EXPECT_TRUE(now.card == want.card) << when << ": the card differs";
  EXPECT_EQ(now.white, want.white) << when;
  EXPECT_EQ(s.sm->CP, want.white) << when << ": the count the stencils hold";
}

PaintingOptions withUndo() {
  PaintingOptions opt;
  opt.fullLevel = true;
  opt.strokeUndo = true;
  return opt;
}

// Two colours on the roller, ready to paint the first band.
void ready(PaintingScene& s) {
  s.start();
  s.waitForCard();
  s.tap(PaintingScene::overSwatch(0));
  s.wait(0.4f);
  s.tap(PaintingScene::overSwatch(1));
  s.wait(0.4f);
}

TEST(StrokeUndo, TakesStrokesBackPixelForPixelAcrossTheStencilBorder) {
  PaintingScene s(withUndo());
  ready(s);
  const Snapshot blank = take(s);
  // The ribbon reaches 96 pixels to each side: both strokes paint the open
  // band and the card beyond its border at x 200.
  s.upright(170, 2, 150);
  const Snapshot first = take(s);
  ASSERT_NE(first.picture, blank.picture);
  ASSERT_NE(first.card, blank.card) << "the stroke should reach the card";
  ASSERT_EQ(s.sm->actualStencil, 0);
  // A pencil line over the same border, partly over the first stroke.
  s.tap(PaintingScene::overToolButton());
  s.tap(PaintingScene::overSwatch(2));
  s.stroke({PaintingScene::over(120, 100), PaintingScene::over(180, 120),
            PaintingScene::over(260, 140)});
  const Snapshot second = take(s);
  ASSERT_NE(second.picture, first.picture);
  ASSERT_NE(second.card, first.card);
  EXPECT_EQ(s.undo->strokes(), 2);

  s.undo->Undo();
  expectSame(first, s, "after one undo");
  s.undo->Undo();
  expectSame(blank, s, "after two undos");
  EXPECT_FALSE(s.undo->canUndo());
  s.undo->Undo();
  expectSame(blank, s, "after an undo with nothing left");

  // The card's copy in the canvas follows the card back: the same strokes
  // again give the same pixels.
  s.tap(PaintingScene::overToolButton());
  s.tap(PaintingScene::overToolButton());
  s.tap(PaintingScene::overToolButton());
  ASSERT_EQ(s.apc->actualBrush, Brush::Roller);
  s.upright(170, 2, 150);
  expectSame(first, s, "the first stroke painted again");
}

TEST(StrokeUndo, CollectedColoursStayAndTheOverlayFollows) {
  PaintingScene s(withUndo());
  ready(s);
  s.upright(100, 2, 200);
  ASSERT_EQ(s.diamonds->ColorCollector.size(), 2u);
  s.undo->Undo();
  EXPECT_EQ(s.diamonds->ColorCollector.size(), 2u);
  EXPECT_EQ(s.diamonds->PartialColorCollector.size(), 2u);
  // The pulsing overlay shows white again where the stroke was taken back.
  const Texture& pulse = *s.canvas->PP->object().get<SpriteRenderer>()->sprite->texture;
  EXPECT_EQ(pulse.data()[(100 + 100 * PaintingScene::kW) * 4 + 3], 255);
}

TEST(StrokeUndo, NothingToTakeBackOnceTheStencilIsDone) {
  PaintingScene s(withUndo());
  ready(s);
  s.upright(60, 2, 383);
  ASSERT_EQ(s.sm->actualStencil, 0);
  s.upright(150, 2, 383);
  ASSERT_EQ(s.sm->actualStencil, 1) << "the two strokes should finish the band";
  EXPECT_FALSE(s.undo->canUndo());
  const std::vector<Colour> done = s.picture->getPixels();
  s.undo->Undo();
  s.waitForCard();
  EXPECT_FALSE(s.undo->canUndo());
  s.undo->Undo();
  EXPECT_TRUE(s.picture->getPixels() == done);

  // On the next card only its own strokes go back.
  s.tap(PaintingScene::overSwatch(0));
  s.wait(0.4f);
  s.upright(280, 2, 100);
  EXPECT_TRUE(s.undo->canUndo());
  s.undo->Undo();
  EXPECT_TRUE(s.picture->getPixels() == done);
  EXPECT_FALSE(s.undo->canUndo());
}

TEST(StrokeUndo, KeepsAtMostTheNewestStrokesWithinItsBytes) {
  PaintingScene s(withUndo());
  ready(s);
  std::vector<Snapshot> after;
  for (int i = 0; i < 24; ++i) {
    s.upright(40 + 5 * i, 2, 30 + 5 * i);
    after.push_back(take(s));
  }
  ASSERT_EQ(s.sm->actualStencil, 0);
  EXPECT_EQ(s.undo->strokes(), 20);
  for (int i = 0; i < 20; ++i) s.undo->Undo();
  expectSame(after[3], s, "after twenty undos");
  EXPECT_FALSE(s.undo->canUndo());

  // The copies of the last stroke end and about two strokes' blocks: the
  // oldest strokes go first.
  s.undo->MaxBytes = s.undo->bytesKept() + 1000000;
  for (int i = 0; i < 6; ++i) s.upright(40 + 10 * i, 2, 150);
  ASSERT_EQ(s.sm->actualStencil, 0);
  EXPECT_LE(s.undo->bytesKept(), s.undo->MaxBytes);
  EXPECT_GE(s.undo->strokes(), 1);
  EXPECT_LT(s.undo->strokes(), 6);
}

// The resume save holds the copies of the last stroke end on its thread
// while the player goes on painting: what it holds must not change, and the
// copies must still follow the picture, whether it lets go soon or late.
TEST(StrokeUndo, CopiesHeldByAReaderStayAsTheyWereWhileStrokesGoOn) {
  PaintingScene s(withUndo());
  ready(s);
  const Snapshot blank = take(s);
  struct Held {
    std::shared_ptr<const StrokeUndo::Bytes> picture, card;
    Snapshot was;
  };
  auto hold = [&] {
    return Held{s.undo->pictureAtStrokeEnd(), s.undo->cardAtStrokeEnd(), take(s)};
  };
  auto unchanged = [](const Held& h, const char* when) {
    EXPECT_TRUE(*h.picture == h.was.picture) << when << ": a held picture changed";
    EXPECT_TRUE(*h.card == h.was.card) << when << ": a held card changed";
  };
  auto following = [&](const char* when) {
    const Snapshot now = take(s);
    EXPECT_TRUE(*s.undo->pictureAtStrokeEnd() == now.picture) << when;
    EXPECT_TRUE(*s.undo->cardAtStrokeEnd() == now.card) << when;
  };
  std::vector<Snapshot> after;
  // Held across one stroke, then let go; held again while both are out.
  s.upright(120, 2, 150);
  after.push_back(take(s));
  Held first = hold();
  s.upright(170, 2, 150);
  after.push_back(take(s));
  unchanged(first, "held across a stroke");
  following("after a stroke with the copy held");
  first = {};
  s.upright(220, 2, 150);
  after.push_back(take(s));
  following("after a stroke with the copy let go");
  Held second = hold();
  s.upright(140, 2, 120);
  after.push_back(take(s));
  Held third = hold();
  s.upright(260, 2, 150);
  unchanged(second, "held across two strokes");
  unchanged(third, "held with another");
  following("after strokes with two copies held");
  second = {};
  third = {};
  s.upright(190, 2, 110);
  following("after they were let go");
  ASSERT_EQ(s.sm->actualStencil, 0);
  ASSERT_EQ(s.undo->strokes(), 6);

  s.undo->Undo();
  s.undo->Undo();
  expectSame(after[3], s, "after two undos");
  following("after two undos");
  for (int i = 0; i < 4; ++i) s.undo->Undo();
  expectSame(blank, s, "after every undo");
  following("after every undo");
}

TEST(UndoButton, LooksOffWithNothingToTakeBackAndUndoesOnClick) {
  PaintingScene s(withUndo());
  Object* o = s.scene->createObject("Undo");
  auto* button = o->add<UiButton>();
  auto* ub = o->add<UndoButton>();
  ready(s);
  s.wait(PaintingScene::kDt);
  EXPECT_FALSE(button->interactable);
  s.upright(100, 2, 150);
  s.wait(PaintingScene::kDt);
  EXPECT_TRUE(button->interactable);
  ub->OnButton();
  s.wait(PaintingScene::kDt);
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(s.picture->getPixel(100, 100), Colour::white());
}

}  // namespace
}  // namespace pindora
