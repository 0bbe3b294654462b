#include "rewards/UnlockingColor.h"

#include <string>

#include "platform/registry.h"
#include "platform/store.h"
#include "rewards/BiggerSmaller.h"
#include "rewards/Clicking.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(UnlockingColor) {
  t.field("Price", &UnlockingColor::Price);
  t.field("LockSample", &UnlockingColor::LockSample).required();
  t.field("PriceSample", &UnlockingColor::PriceSample).required();
  t.field("Lock", &UnlockingColor::Lock);
  t.field("PriceObject", &UnlockingColor::PriceObject);
  t.field("ASC", &UnlockingColor::ASC);
  t.field("ClickingScript", &UnlockingColor::ClickingScript);
  t.field("OL", &UnlockingColor::OL);
  t.field("PrimalScale", &UnlockingColor::PrimalScale);
  t.field("BS", &UnlockingColor::BS).required();
  t.field("ASClick", &UnlockingColor::ASClick).required();
  t.field("ASUnlocked", &UnlockingColor::ASUnlocked).required();
  t.field("Timer", &UnlockingColor::Timer);
  t.field("colorCode", &UnlockingColor::colorCode);
}

void UnlockingColor::onStart() {
  Object& swatch = object();
  Scene& s = scene();
  Object* parent = swatch.parent();
  Object* grandparent = parent ? parent->parent() : nullptr;
  colorCode =
      (grandparent ? grandparent->name() : "") + (parent ? parent->name() : "") + swatch.name();
  if (s.store().has(storeKey())) {
    // Bought in an earlier game: from now on an ordinary swatch.
    setEnabled(false);
    destroy();
    return;
  }
  // The templates are kept switched off in the scene; the copies are shown.
  Object* lock = s.instantiate(*LockSample);
  lock->setPosition(swatch.position() + Vec3(0, 0.02f, 0));
  lock->setActive(true);
  Object* price = s.instantiate(*PriceSample);
  price->setPosition(lock->position());
  price->setActive(true);
  lock->setParent(&swatch, true);
  price->setParent(&swatch, true);
  Lock = lock;
  PriceObject = price;
  if (auto* label = price->getInChildren<TextMesh>(true)) label->text = std::to_string(Price);
  price->setActive(false);

  ASC = swatch.get<AutoSetColor>();
  ClickingScript = swatch.get<Clicking>();
  OL = swatch.get<Outline>();
  ASC->setEnabled(false);
  ClickingScript->setEnabled(false);
  OL->setEnabled(false);
  PrimalScale = swatch.localScale();
  Timer = 0;
}

void UnlockingColor::onUpdate() {
  if (Timer > 0) {
    Timer -= scene().deltaTime();
    if (Timer < 0) {
      Lock->setActive(true);
      PriceObject->setActive(false);
    }
  }
}

namespace {

// A swatch that moved under the pointer was not the one the player meant.
bool paletteStill(Scene& scene) {
  Object* pc = scene.findWithTag("PaintController");
  auto* apc = pc ? pc->get<AutoPaintController>() : nullptr;
  return !apc || apc->takesPress();
}

}  // namespace

void UnlockingColor::onPointerPress() {
  pressTaken_ = paletteStill(scene());
  if (!pressTaken_) return;
  ASClick->play();
  object().setLocalScale(1.2f * PrimalScale);
}

void UnlockingColor::onPointerRelease() {
  if (!pressTaken_) return;
  pressTaken_ = false;
  Object& swatch = object();
  Store& store = scene().store();
  swatch.setLocalScale(PrimalScale);
  if (Lock->activeSelf()) {
    // The first tap only shows the price.
    Lock->setActive(false);
    PriceObject->setActive(true);
    Timer = kPriceShown;
    return;
  }
  if (store.getInt(keys::kMoney) < Price) {
    BS->setEnabled(true);
    return;
  }
  store.addInt(keys::kMoney, -int64_t{Price}, 0);
  store.setInt(storeKey(), 1);
  PriceObject->setActive(false);
  ASUnlocked->play();
  // The swatch's enabling steps switch the outline off again: the bought
  // swatch is an ordinary one, ready to be picked.
  OL->setEnabled(true);
  ClickingScript->setEnabled(true);
  ASC->setEnabled(true);
  BS->setEnabled(true);
  destroy();
}

}  // namespace pindora
