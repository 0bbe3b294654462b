#include "rewards/Clicking.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Clicking) {
  t.field("PrimalScale", &Clicking::PrimalScale);
  t.field("Order", &Clicking::Order);
  t.field("spr", &Clicking::spr);
  t.field("AS", &Clicking::AS);
  // Without a sound of its own it plays the paint controller's.
  t.check([](const Clicking& c, std::vector<std::string>& problems) {
    if (c.AS) return;
    Object* pc = c.scene().findWithTag("PaintController");
    if (!pc || !pc->get<AudioSource>()) {
      problems.push_back(
          "AS is not set and no object tagged \"PaintController\" has an AudioSource");
    }
  });
}

void Clicking::onEnable() {
  Object& o = object();
  PrimalScale = o.localScale();
  if (o.compareTag("Stencil")) {
    spr = o.get<SpriteRenderer>();
    if (spr) Order = spr->sortingOrder;
  }
  if (!AS) AS = scene().findWithTag("PaintController")->get<AudioSource>();
}

void Clicking::onPointerPress() {
  Object& o = object();
  // Relative to the current scale, so that a press and its release cancel out.
  o.setLocalScale(o.localScale() + 0.2f * PrimalScale);
  AS->play();
  if (spr) spr->sortingOrder = kHeldOrder;
}

void Clicking::onPointerRelease() {
  Object& o = object();
  o.setLocalScale(o.localScale() - 0.2f * PrimalScale);
  if (spr) spr->sortingOrder = Order;
}

}  // namespace pindora
