#pragma once
// The level chooser's row of cards, one per level in level order from left
// to right, with one card in the middle of the view. Levels not yet opened
// show the locked look and do not open. Two buttons slide the row by a card;
// each shows only while there is a card on its side.

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace pindora {

class UniversalLevel;

class LevelSlicing : public Component {
 public:
  // Holds the template card (level 0) at index 0; rebuilt at start so that
  // card i opens level i.
  std::vector<Ref<Object>> Levels;
  Ref<UniversalLevel> UL;
  // The slide buttons, shown only when they have somewhere to go. Optional.
  Ref<Object> PreviousButton;
  Ref<Object> NextButton;

 private:
  int MaxLevel = 0;

 public:
  // The middle card; written through setActualSlide only.
  int actSl = 0;

 private:
  // Where the cards after the middle one wait.
  Vec3 StartPos{0, 0, 0};
  // Where the cards before the middle one wait: StartPos mirrored in x.
  Vec3 EndPos{0, 0, 0};

 public:
  // Called once before the first frame: builds the row. Each card is named
  // "Уровень " and its level, so its AvaliableLevel gives a locked level its
  // look, and a child "Number" with a text mesh shows the level's number.
  void onStart() override;
  // Moves the cards towards their places.
  void onUpdate() override;

  void NextLevel();
  void PreviousLevel();

 private:
  int cardCount() const { return static_cast<int>(Levels.size()); }
  // Keeps the middle card within the row: the row ends at its first and
  // last level, so that the cards always stand in level order.
  void setActualSlide(int v);
  // Shows the middle card and its neighbours only.
  void showCards();
  void showButtons();
  void moveTowards(Object& card, Vec3 target, float dt);
};

}  // namespace pindora
