#pragma once
// Collects the colours used in a picture and pays one diamond per new colour
// when a stencil is done.

#include <vector>

#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui.h"

namespace pindora {

class CrazyDiamond : public Component {
 public:
  // What one diamond is worth: the profit label, the payout and the end
  // screen's total all count in it.
  static constexpr int kValue = 50;

  // Collected, not yet paid out, in the order of collection.
  std::vector<Colour> PartialColorCollector;
  // Every distinct colour of this picture; a colour pays only once.
  std::vector<Colour> ColorCollector;
  float Timer = 0;
  // Set by a finished stencil; cleared once nothing is left to pay.
  bool DiamondIsActive = false;
  Ref<UiElement> DPos;
  Ref<Object> Diamond;
  float MaxTime = 0.3f;

  // Called once before the first frame.
  void onStart() override;
  // Sends the next diamond of a running payout.
  void onUpdate() override;

  void AddColorInCollection(Colour clr);
};

}  // namespace pindora
