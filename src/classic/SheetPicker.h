#pragma once
// What the classic mode paints on, chosen on entry: a blank sheet or the line
// art of a level the player has opened. The choice fills the classic
// picture, lays the line art over it and brings out the desk.

#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class UniversalLevel;

class SheetPicker : public Component {
 public:
  static constexpr int kBlank = -1;

  // The levels whose line art is offered, those up to "MaxLevel".
  Ref<UniversalLevel> Levels;
  // The template choice: a button with a child "Art" showing the line art
  // and a child "Label" naming the blank sheet; copied for each choice into
  // its parent, the block of choices centred on its place.
  Ref<Object> Choice;
  int Columns = 4;
  // Reference pixels from one choice to the next, across and down.
  Vec2 Spacing{250, 200};
  TexturePtr Blank;
  // The classic picture and the line art over it.
  Ref<SpriteRenderer> Sheet;
  Ref<SpriteRenderer> Lines;
  // Activated once a sheet is chosen, in this order.
  std::vector<Ref<Object>> Desk;

  // Called once before the first frame: lays out the choices.
  void onStart() override;

  // kBlank for the blank sheet, else a level index. A level that is not open
  // is not offered and picks nothing.
  void Choose(int level);
  // The level whose line art is painted, kBlank for the blank sheet, or
  // kNone before a choice.
  static constexpr int kNone = -2;
  int chosen() const { return chosen_; }
  // The highest level index on offer.
  int lastOpenLevel() const;

 private:
  void addChoice(int level, Vec2 offset);
  int chosen_ = kNone;
};

}  // namespace pindora
