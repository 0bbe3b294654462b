/*
 * Switches menus by hiding one object and showing another; going back takes a second component
 * with the two swapped.
 */
#include "gallery/MenuChanger.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(MenuChanger) {
  t.field("Menu0", &MenuChanger::Menu0).required();
  t.field("Menu1", &MenuChanger::Menu1).required();
  t.method("ChangeMenu", &MenuChanger::ChangeMenu);
}

void MenuChanger::ChangeMenu() {
  Menu0->setActive(false);
  Menu1->setActive(true);
}

}  // namespace pindora
