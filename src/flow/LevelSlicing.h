#pragma once
// The level chooser's row of cards, one per open level, with one card in the
// middle of the view. Two buttons slide the row by a card, wrapping around.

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
  // Called once before the first frame: builds the row.
  void onStart() override;
  // Called once a frame: moves the cards towards their places.
  void onUpdate() override;

  void NextLevel();
  void PreviousLevel();

 private:
  int cardCount() const { return static_cast<int>(Levels.size()); }
  // Wraps by one period of the row.
  void setActualSlide(int v);
  void moveTowards(Object& card, Vec3 target, float dt);
};

}  // namespace pindora
