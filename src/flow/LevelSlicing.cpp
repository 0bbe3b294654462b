#include "flow/LevelSlicing.h"

#include <algorithm>
#include <cstdint>

#include "flow/OpenLevel.h"
#include "flow/UniversalLevel.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(LevelSlicing) {
  t.field("Levels", &LevelSlicing::Levels);
  t.field("UL", &LevelSlicing::UL).required();
  t.field("actSl", &LevelSlicing::actSl);
  t.method("NextLevel", &LevelSlicing::NextLevel);
  t.method("PreviousLevel", &LevelSlicing::PreviousLevel);
}

void LevelSlicing::onStart() {
  MaxLevel = scene().store().getInt("MaxLevel");
  // One card at least: the template stays even for a stored value below 0.
  const int levelCount = static_cast<int>(UL->Levels.size());
  const int count =
      static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(int64_t{MaxLevel} + 1, levelCount)));
  Levels.resize(count);
  Object& first = *Levels[0];
  StartPos = first.position();
  for (int i = 1; i < count; ++i) {
    Object* card = scene().instantiate(first, object().parent());
    card->setPosition(first.position());
    card->setRotation(first.rotation());
    Levels[i] = card;
    card->get<OpenLevel>()->actualLevel = i;
    Renderer* picture = UL->Levels[i]->child("холст/Cube.001")->get<Renderer>();
    card->child("Cube.001")->get<Renderer>()->material = picture->material;
  }
  EndPos = {-StartPos.x, StartPos.y, StartPos.z};
  setActualSlide(std::min(MaxLevel, count - 1));
  const Vec3 middle{0, 0, 0};
  first.setPosition(StartPos);
  for (int i = 1; i < count; ++i) Levels[i]->setPosition(i == actSl ? middle : EndPos);
}

void LevelSlicing::onUpdate() {
  const float dt = scene().deltaTime();
  const int last = cardCount() - 1;
  const int a = actSl;
  // "More than one card" is what the wrap rules need; a "MaxLevel" above the
  // number of levels would otherwise send a lone card out of the middle.
  const bool row = last >= 1;
  for (int i = 0; i <= last; ++i) {
    Object& card = *Levels[i];
    if (i == 0 && a == last && row) {
      moveTowards(card, StartPos, dt);
    } else if (i == last && a == 0 && row) {
      moveTowards(card, EndPos, dt);
    } else if (i < a - 1 && row) {
      card.setPosition(EndPos);
    } else if (i > a + 1 && row) {
      card.setPosition(StartPos);
    } else if (i == a - 1) {
      moveTowards(card, EndPos, dt);
    } else if (i == a + 1) {
      moveTowards(card, StartPos, dt);
    } else if (i == a) {
      moveTowards(card, Vec3(0, 0, 0), dt);
    }
  }
}

void LevelSlicing::NextLevel() {
  setActualSlide(actSl + 2);
  // Needs three cards: with fewer, the card two ahead is not a waiting one.
  if (cardCount() >= 3) Levels[actSl]->setPosition(StartPos);
  setActualSlide(actSl - 1);
}

void LevelSlicing::PreviousLevel() {
  setActualSlide(actSl - 2);
  if (cardCount() >= 3) Levels[actSl]->setPosition(EndPos);
  setActualSlide(actSl + 1);
}

void LevelSlicing::setActualSlide(int v) {
  const int count = cardCount();
  if (v < 0) {
    v += count;
  } else if (v >= count) {
    v -= count;
  }
  actSl = v;
}

void LevelSlicing::moveTowards(Object& card, Vec3 target, float dt) {
  card.translate((target - card.position()) * (2 * dt), Space::Self);
}

}  // namespace pindora
