#pragma once
// Swaps one panel for another, with an optional block against clicks.

#include "platform/scene.h"

namespace pindora {

class ChangeWindows : public Component {
 public:
  Ref<Object> Window0;
  Ref<Object> Window1;
  Ref<Object> ClickBlock;

  void Change(bool ActiveBlock);
  // The form the scene's buttons bind: any non-zero argument blocks clicks.
  void Change(int ActiveBlock) { Change(ActiveBlock != 0); }
};

}  // namespace pindora
