/*
 * Swaps Window0 for Window1 and sets ClickBlock by the flag.
 */
#include "flow/ChangeWindows.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ChangeWindows) {
  t.field("Window0", &ChangeWindows::Window0).required();
  t.field("Window1", &ChangeWindows::Window1).required();
  t.field("ClickBlock", &ChangeWindows::ClickBlock).required();
  // The cast picks the overload that takes an int, as the bare name would be ambiguous.
  t.method("Change", static_cast<void (ChangeWindows::*)(int)>(&ChangeWindows::Change));
}

void ChangeWindows::Change(bool ActiveBlock) {
  Window0->setActive(false);
  Window1->setActive(true);
  ClickBlock->setActive(ActiveBlock);
}

}  // namespace pindora
