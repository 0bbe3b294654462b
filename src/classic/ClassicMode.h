#pragma once
// The way into the classic mode from the main menu: puts away the menu and
// the play area, whose tagged objects would otherwise answer the classic
// mode's look-ups, and brings up the classic view with its sheet picker.
// The way out is a reload of the scene, which comes back with the menu.

#include <vector>

#include "platform/scene.h"

namespace pindora {

class ClassicMode : public Component {
 public:
  // Deactivated first, in this order.
  std::vector<Ref<Object>> Hide;
  // Then activated, in this order.
  std::vector<Ref<Object>> Show;

  void Open();
};

}  // namespace pindora
