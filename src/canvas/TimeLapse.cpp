#include "canvas/TimeLapse.h"

#include <algorithm>
#include <cstring>

namespace pindora {

namespace {

// A copy whose pixels are in memory, so that copies made of it later, on
// any thread, only read bytes.
std::shared_ptr<const Texture> snapshot(const Texture& t) {
  (void)t.data();
  return std::make_shared<const Texture>(t);
}

// The roller swaps between a table and its reverse at every turn back, so
// the last few tables are worth looking through before adding one.
constexpr size_t kTablesSearched = 4;

}  // namespace

void TimeLapse::clear() {
  record_ = {};
  strokeStart_ = 0;
  picture_ = nullptr;
  card_ = nullptr;
  cardIndex_ = kNoCard;
}

void TimeLapse::takeBack(size_t calls) {
  if (calls < record_.calls.size()) record_.calls.resize(calls);
  strokeStart_ = std::min(strokeStart_, record_.calls.size());
}

void TimeLapse::cardHanded(const Texture* card) {
  card_ = card;
  if (!card) {
    cardIndex_ = kNoCard;
    return;
  }
  cardIndex_ = static_cast<uint32_t>(record_.cards.size());
  record_.cards.push_back(snapshot(*card));
}

void TimeLapse::begin(const strokes::Target& t) {
  if (picture_ == t.picture && record_.picture) return;
  // Another picture in the same canvas: what was recorded belongs to the
  // old one. A card handed for the new one is kept.
  std::shared_ptr<const Texture> handed =
      card_ && cardIndex_ != kNoCard ? record_.cards[cardIndex_] : nullptr;
  record_ = {};
  // The stroke under way is the new picture's first.
  strokeStart_ = 0;
  if (handed) {
    record_.cards.push_back(handed);
    cardIndex_ = 0;
  } else {
    card_ = nullptr;
    cardIndex_ = kNoCard;
  }
  picture_ = t.picture;
  record_.picture = snapshot(*t.picture);
}

TimeLapse::Call* TimeLapse::add(const strokes::Target& t, Kind kind, bool St, int R,
                                const std::span<const Colour>* table) {
  if (!t.picture) return nullptr;
  // A new picture's record starts before its first table.
  begin(t);
  const uint32_t index = table ? tableOf(*table) : 0;
  if (t.stencil != card_) cardHanded(t.stencil);
  Call& c = record_.calls.emplace_back();
  c.kind = kind;
  c.St = St;
  c.R = R;
  c.card = t.stencil ? cardIndex_ : kNoCard;
  c.table = index;
  return &c;
}

uint32_t TimeLapse::tableOf(std::span<const Colour> clr) {
  auto& tables = record_.tables;
  const size_t from = tables.size() > kTablesSearched ? tables.size() - kTablesSearched : 0;
  for (size_t i = tables.size(); i-- > from;) {
    const auto& known = tables[i];
    if (known.size() == clr.size() &&
        (clr.empty() || std::memcmp(known.data(), clr.data(), clr.size_bytes()) == 0)) {
      return static_cast<uint32_t>(i);
    }
  }
  tables.emplace_back(clr.begin(), clr.end());
  return static_cast<uint32_t>(tables.size() - 1);
}

void TimeLapse::circle(const strokes::Target& t, int R, Vec2 center, const Colour& clr, bool St) {
  if (Call* c = add(t, Kind::Circle, St, R)) {
    c->d1 = center;
    c->clr = clr;
  }
}

void TimeLapse::line(const strokes::Target& t, int R, IVec2 S, IVec2 E, const Colour& clr,
                     bool St) {
  if (Call* c = add(t, Kind::Line, St, R)) {
    c->a = S;
    c->b = E;
    c->clr = clr;
  }
}

void TimeLapse::gradient(const strokes::Target& t, int R, IVec2 S, IVec2 E,
                         std::span<const Colour> clr, bool Horizontal, bool St) {
  if (Call* c = add(t, Kind::Gradient, St, R, &clr)) {
    c->a = S;
    c->b = E;
    c->Horizontal = Horizontal;
  }
}

void TimeLapse::rainbow(const strokes::Target& t, IVec2 S, IVec2 E, Vec2 Dir, int R,
                        std::span<const Colour> clr) {
  if (Call* c = add(t, Kind::Rainbow, false, R, &clr)) {
    c->a = S;
    c->b = E;
    c->d1 = Dir;
  }
}

void TimeLapse::butterfly(const strokes::Target& t, IVec2 P, Vec2 d1, Vec2 d2, int R,
                          std::span<const Colour> clr) {
  if (Call* c = add(t, Kind::Butterfly, false, R, &clr)) {
    c->a = P;
    c->d1 = d1;
    c->d2 = d2;
  }
}

TimeLapse::Replay::Replay(Record record)
    : record_(std::move(record)),
      picture_(record_.picture ? Texture(*record_.picture) : Texture(1, 1)) {}

void TimeLapse::Replay::useCard(uint32_t card) {
  if (card == cardIndex_ || card == kNoCard || card >= record_.cards.size()) return;
  cardIndex_ = card;
  // The card as the stencil sequence handed it, and the mask copy it made.
  card_ = std::make_unique<Texture>(*record_.cards[card]);
  mask_ = card_->getPixels();
}

bool TimeLapse::Replay::step(size_t n) {
  for (; n > 0 && next_ < record_.calls.size(); --n) {
    const Call& c = record_.calls[next_++];
    useCard(c.card);
    const bool onCard = c.card != kNoCard && card_;
    const strokes::Target t{&picture_, onCard ? card_.get() : nullptr, onCard ? &mask_ : nullptr};
    static const std::vector<Colour> kNone;
    const std::vector<Colour>& table =
        c.table < record_.tables.size() ? record_.tables[c.table] : kNone;
    switch (c.kind) {
      case Kind::Circle:
        strokes::drawCircle(t, c.R, c.d1, c.clr, c.St);
        break;
      case Kind::Line:
        strokes::drawLine(t, c.R, c.a, c.b, c.clr, c.St);
        break;
      case Kind::Gradient:
        strokes::drawGradient(t, c.R, c.a, c.b, table, c.Horizontal, c.St);
        break;
      case Kind::Rainbow:
        strokes::drawRainbow(t, c.a, c.b, c.d1, c.R, table);
        break;
      case Kind::Butterfly:
        strokes::drawButterfly(t, c.a, c.d1, c.d2, c.R, table);
        break;
    }
  }
  return !finished();
}

void TimeLapse::Replay::stepTo(size_t index) {
  if (index > next_) step(index - next_);
}

}  // namespace pindora
