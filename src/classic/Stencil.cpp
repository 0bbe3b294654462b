/*
 * Moves a card between its resting pose, its second pose and the picture, and switches the
 * canvas's mask. Status names the leg and OnPosition tells whether its end is reached: onUpdate
 * carries the leg out, and onPointerRelease starts the next. A release sets Status on every card
 * of the scene, so the cards travel together.
 */
#include "classic/Stencil.h"

#include "classic/PaintMe.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace pindora {

PINDORA_COMPONENT(Stencil) {
  t.field("SecondPose", &Stencil::SecondPose).required();
  t.needsTag("Drawing");
}

void Stencil::onStart() {
  MovingSpeed = 4;
  Object& card = object();
  // A separate object keeps the resting pose, since the card itself moves away from it.
  Object* first = scene().createObject(card.name() + "_FirstPose");
  first->setPosition(card.position());
  first->setRotation(card.rotation());
  first->setLocalScale(card.localScale());
  FirstPose = first;
  Drawing = scene().findWithTag("Drawing");
  Status = Entering;
  coll = card.get<BoxCollider>();
  if (coll) coll->setEnabled(true);
  card.translate(Vec3(0, 0, -2), Space::World);
}

void Stencil::onUpdate() {
  Object& card = object();
  const float s = MovingSpeed, d = scene().deltaTime();
  const Object* A = nullptr;
  const Object* B = FirstPose.get();
  switch (Status) {
    case Home:
      // Home is the way back from the picture, so it starts at Drawing. A card already at rest has
      // no distance left and just arrives again.
      A = Drawing.get();
      break;
    case ToSecond:
      A = FirstPose.get();
      B = SecondPose.get();
      break;
    case ToPicture:
      A = SecondPose.get();
      B = Drawing.get();
      break;
    case HomeFromSecond:
      A = SecondPose.get();
      break;
    default:
      break;
  }
  if (!B) return;
  if (!A) {
    // The entrance: straight back up the 2 units the card stepped out.
    if (glm::distance(card.position(), B->position()) < d * s) {
      arrive(*B, true);
      Status = Home;
    } else {
      // At 4 units a second the entrance of 2 units takes half a second.
      card.translate(Vec3(0, 0, 4 * d), Space::World);
      OnPosition = false;
    }
    return;
  }
  const float leg = glm::distance(B->position(), A->position());
  // A frame of 0.05 s at speed 4 covers a fifth of the leg; with less than that left the card
  // snaps to B instead of overshooting.
  if (glm::distance(card.position(), B->position()) < leg * d * s) {
    // A card laid on the picture loses its collider and takes no presses there; arriving at any
    // other pose gives it back.
    arrive(*B, Status != ToPicture);
    // Changed only on arrival, because Home's leg is measured from Drawing and would move the card
    // the wrong way.
    if (Status == HomeFromSecond) Status = Home;
    return;
  }
  card.translate(s * d * (B->position() - A->position()), Space::World);
  const Vec3 turn = s * d * (B->eulerAngles() - A->eulerAngles());
  if (Status == Home) {
    card.rotateEuler(turn, Space::World);
  } else {
    card.setEulerAngles(card.eulerAngles() + turn);
  }
  card.setLocalScale(card.localScale() + s * d * (B->localScale() - A->localScale()));
  OnPosition = false;
}

void Stencil::arrive(const Object& B, bool collider) {
  Object& card = object();
  card.setPosition(B.position());
  card.setRotation(B.rotation());
  // Every pose takes its scale too: a leg whose last step fell short would
  // otherwise leave the card a little off its size for good.
  card.setLocalScale(B.localScale());
  if (coll) coll->setEnabled(collider);
  OnPosition = true;
}

std::vector<Stencil*> Stencil::allCards() const {
  std::vector<Stencil*> cards;
  for (Object* o : scene().findAllWithTag("Stencil")) {
    if (auto* st = o->get<Stencil>()) cards.push_back(st);
  }
  return cards;
}

void Stencil::onPointerRelease() {
  const std::vector<Stencil*> cards = allCards();
  for (Stencil* c : cards) {
    // A press while a card is still travelling is dropped, so no leg starts midway.
    if (!c->OnPosition) return;
  }
  PaintMe* canvas = Drawing ? Drawing->get<PaintMe>() : nullptr;
  switch (Status) {
    case Home:
      if (canvas && canvas->HasAStencil) {
        // The laid card travels back while the resting ones stay; the mask ends at once, not on
        // arrival.
        for (Stencil* c : cards) c->Status = Home;
        canvas->HasAStencil = false;
      } else {
        for (Stencil* c : cards) c->Status = ToSecond;
      }
      break;
    case ToSecond: {
      // All cards are sent home before this one is redirected; the other order would send it home
      // too.
      for (Stencil* c : cards) c->Status = HomeFromSecond;
      Status = ToPicture;
      auto* sprite = object().get<SpriteRenderer>();
      if (canvas && sprite && sprite->sprite && sprite->sprite->texture) {
        canvas->HasAStencil = true;
        canvas->StencilTexture = sprite->sprite->texture;
        canvas->allStColor = canvas->StencilTexture->getPixels();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace pindora
