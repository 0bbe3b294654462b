/*
 * Builds the row by cloning the first card once for each further level, then moves the clones
 * every frame according to actSl. The buttons change only actSl, through a clamp, and the next
 * update slides the cards and decides which are active. Places and lock marks are worked out once
 * at start, from the template's position and the stored highest level.
 */
#include "flow/LevelSlicing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "flow/OpenLevel.h"
#include "flow/UniversalLevel.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(LevelSlicing) {
  t.field("Levels", &LevelSlicing::Levels);
  t.field("UL", &LevelSlicing::UL).required();
  t.field("PreviousButton", &LevelSlicing::PreviousButton);
  t.field("NextButton", &LevelSlicing::NextButton);
  t.field("actSl", &LevelSlicing::actSl);
  t.method("NextLevel", &LevelSlicing::NextLevel);
  t.method("PreviousLevel", &LevelSlicing::PreviousLevel);
}

namespace {

// The name carries the index from zero and the text counts from one: level 4 is named "Уровень 4"
// and shows 5. Cards without these children are left as they are.
void nameCard(Object& card, int level, bool locked) {
  card.setName("Уровень " + std::to_string(level));
  if (Object* number = card.child("Number")) {
    if (auto* text = number->get<TextMesh>()) text->text = std::to_string(level + 1);
  }
  if (Object* lock = card.child("Lock")) lock->setActive(locked);
}

}  // namespace

void LevelSlicing::onStart() {
  MaxLevel = scene().store().getInt(keys::kMaxLevel);
  // Every level has a card, the locked ones too, so a child sees what is
  // still to come; the template stays even when there are no level objects.
  const int count = std::max(1, static_cast<int>(UL->Levels.size()));
  Levels.resize(count);
  Object& first = *Levels[0];
  // Read before the placing loop below, which moves the template too.
  StartPos = first.position();
  nameCard(first, 0, false);
  for (int i = 1; i < count; ++i) {
    Object* card = scene().instantiate(first, object().parent());
    card->setPosition(first.position());
    card->setRotation(first.rotation());
    Levels[i] = card;
    // A clone starts with the template's values, so without this it would open the template's
    // level.
    card->get<OpenLevel>()->actualLevel = i;
    // With a stored highest level of 3, cards 0 to 3 are open and card 4 is the first locked one.
    nameCard(*card, i, i > MaxLevel);
    Renderer* picture = UL->Levels[i]->child("холст/Cube.001")->get<Renderer>();
    card->child("Cube.001")->get<Renderer>()->material = picture->material;
  }
  EndPos = {-StartPos.x, StartPos.y, StartPos.z};
  // The stored level may lie beyond the row: 12 with ten cards gives card 9.
  setActualSlide(std::min(MaxLevel, count - 1));
  const Vec3 middle{0, 0, 0};
  for (int i = 0; i < count; ++i) {
    Levels[i]->setPosition(i == actSl ? middle : i < actSl ? EndPos : StartPos);
  }
  showCards();
  showButtons();
}

void LevelSlicing::onUpdate() {
  const float dt = scene().deltaTime();
  const int a = actSl;
  // The neighbours glide to their places; cards further off wait there.
  for (int i = 0; i < cardCount(); ++i) {
    Object& card = *Levels[i];
    if (i == a) {
      moveTowards(card, Vec3(0, 0, 0), dt);
    } else if (i == a - 1) {
      moveTowards(card, EndPos, dt);
    } else if (i == a + 1) {
      moveTowards(card, StartPos, dt);
    } else {
      card.setPosition(i < a ? EndPos : StartPos);
    }
  }
  showCards();
  showButtons();
}

void LevelSlicing::NextLevel() {
  setActualSlide(actSl + 1);
  showButtons();
}

void LevelSlicing::PreviousLevel() {
  setActualSlide(actSl - 1);
  showButtons();
}

void LevelSlicing::setActualSlide(int v) {
  // The inner max keeps the upper bound at 0 for an empty row, since std::clamp is undefined when
  // the upper bound is below the lower.
  actSl = std::clamp(v, 0, std::max(0, cardCount() - 1));
}

void LevelSlicing::showCards() {
  // The cards further off all wait on one spot; shown, they would pile up
  // there with their numbers printed over each other.
  for (int i = 0; i < cardCount(); ++i) {
    const bool near = std::abs(i - actSl) <= 1;
    if (Levels[i]->activeSelf() != near) Levels[i]->setActive(near);
  }
}

void LevelSlicing::showButtons() {
  if (PreviousButton) PreviousButton->setActive(actSl > 0);
  if (NextButton) NextButton->setActive(actSl < cardCount() - 1);
}

void LevelSlicing::moveTowards(Object& card, Vec3 target, float dt) {
  // Covers a share of the remaining way, so the card slows as it arrives: at 60 frames a second,
  // one thirtieth each frame.
  card.translate((target - card.position()) * (2 * dt), Space::Self);
}

}  // namespace pindora
