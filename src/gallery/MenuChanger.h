#pragma once
// Switches from one menu of the gallery to another.

#include "platform/scene.h"

namespace pindora {

class MenuChanger : public Component {
 public:
  Ref<Object> Menu0;
  Ref<Object> Menu1;

  // Hides Menu0 and shows Menu1.
  void ChangeMenu();
};

}  // namespace pindora
