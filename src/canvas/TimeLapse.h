#pragma once
// The strokes of one picture as they were painted, kept to show the picture
// growing again: every stroke primitive's call with its arguments, in order,
// the stencil card it was made on, and the pixels the picture and each card
// had before their first stroke. The primitives read nothing else, so
// replaying the calls on copies of those pixels paints the very same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "canvas/Strokes.h"
#include "platform/math.h"
#include "platform/texture.h"

namespace pindora {

class TimeLapse {
 public:
  enum class Kind : uint8_t { Circle, Line, Gradient, Rainbow, Butterfly };

  // One primitive's call. Positions and directions are kept as given; a
  // colour list is kept once in the record's tables and named by index.
  struct Call {
    Kind kind = Kind::Circle;
    bool St = false;
    bool Horizontal = false;
    int R = 0;
    // The card painted on, an index into Record::cards; kNoCard for none.
    uint32_t card = 0;
    uint32_t table = 0;
    IVec2 a{0, 0}, b{0, 0};
    Vec2 d1{0, 0}, d2{0, 0};
    Colour clr;
  };
  static constexpr uint32_t kNoCard = 0xFFFFFFFFu;

  // Shared, never changed once taken: copies of a record share the pixels.
  struct Record {
    std::shared_ptr<const Texture> picture;
    std::vector<std::shared_ptr<const Texture>> cards;
    std::vector<std::vector<Colour>> tables;
    std::vector<Call> calls;
  };

  // Forgets the picture: the next call starts a new record.
  void clear();
  // The stencil sequence hands the canvas a new card: its pixels now are
  // those the card's mask copy is made from. A card first met in a call
  // without this is taken as it is then.
  void cardHanded(const Texture* card);

  // Called by the canvas when a stroke begins.
  void strokeBegins() { strokeStart_ = record_.calls.size(); }
  // The number of calls before the stroke under way or last made.
  size_t strokeStart() const { return strokeStart_; }
  // Forgets every call from the index calls on, for an undo that puts the
  // picture back as it was then: the replay still ends where the picture is.
  void takeBack(size_t calls);

  // Called by the canvas before each primitive paints into t.
  void circle(const strokes::Target& t, int R, Vec2 center, const Colour& clr, bool St);
  void line(const strokes::Target& t, int R, IVec2 S, IVec2 E, const Colour& clr, bool St);
  void gradient(const strokes::Target& t, int R, IVec2 S, IVec2 E, std::span<const Colour> clr,
                bool Horizontal, bool St);
  void rainbow(const strokes::Target& t, IVec2 S, IVec2 E, Vec2 Dir, int R,
               std::span<const Colour> clr);
  void butterfly(const strokes::Target& t, IVec2 P, Vec2 d1, Vec2 d2, int R,
                 std::span<const Colour> clr);

  const Record& record() const { return record_; }
  bool empty() const { return record_.calls.empty(); }

  // Paints a record's calls again, from the picture as it was before the
  // first, on copies of its own.
  class Replay {
   public:
    explicit Replay(Record record);
    // Paints the next n calls (fewer at the end); false once all are done.
    bool step(size_t n = 1);
    // Paints calls until done() reaches index.
    void stepTo(size_t index);
    size_t done() const { return next_; }
    size_t total() const { return record_.calls.size(); }
    bool finished() const { return next_ >= record_.calls.size(); }
    // The picture as far as it is painted; empty before a first call exists.
    const Texture& picture() const { return picture_; }

   private:
    void useCard(uint32_t card);

    Record record_;
    Texture picture_;
    std::unique_ptr<Texture> card_;
    std::vector<Colour> mask_;
    uint32_t cardIndex_ = kNoCard;
    size_t next_ = 0;
  };

 private:
  // Starts the record on t's picture when it has none, or another picture.
  void begin(const strokes::Target& t);
  // Appends a call, its colour list kept in the tables when given; null
  // when there is no picture to paint.
  Call* add(const strokes::Target& t, Kind kind, bool St, int R,
            const std::span<const Colour>* table = nullptr);
  uint32_t tableOf(std::span<const Colour> clr);

  Record record_;
  size_t strokeStart_ = 0;
  const Texture* picture_ = nullptr;
  const Texture* card_ = nullptr;
  uint32_t cardIndex_ = kNoCard;
};

}  // namespace pindora
