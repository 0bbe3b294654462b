/*
 * Swells an interface element by a fifth of its starting scale on press, with a sound, and takes
 * the same amount off on release.
 */
#include "rewards/UIClicking.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(UIClicking) {
  t.field("PrimalScale", &UIClicking::PrimalScale);
  t.field("AS", &UIClicking::AS).required();
}

void UIClicking::onStart() {
  PrimalScale = object().localScale();
}

void UIClicking::onUiPointerDown() {
  Object& o = object();
  o.setLocalScale(o.localScale() + 0.2f * PrimalScale);
  AS->play();
}

void UIClicking::onUiPointerUp() {
  Object& o = object();
  o.setLocalScale(o.localScale() - 0.2f * PrimalScale);
}

}  // namespace pindora
