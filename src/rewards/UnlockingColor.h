#pragma once
// A swatch locked behind a price: the first tap shows the price for three
// seconds, a tap meanwhile buys the colour if the balance covers it.

#include <string>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class AutoSetColor;
class Clicking;
class BiggerSmaller;

class UnlockingColor : public Component {
 public:
  static constexpr float kPriceShown = 3;

  int32_t Price = 0;
  Ref<Object> LockSample;
  Ref<Object> PriceSample;
  Ref<Object> Lock;
  Ref<Object> PriceObject;
  Ref<AutoSetColor> ASC;
  Ref<Clicking> ClickingScript;
  Ref<Outline> OL;
  Vec3 PrimalScale{1, 1, 1};
  Ref<BiggerSmaller> BS;
  Ref<AudioSource> ASClick;
  Ref<AudioSource> ASUnlocked;
  float Timer = 0;
  // Grandparent, parent and own name joined; the store key follows from it.
  std::string colorCode;

  // Called once, the first time the swatch is active.
  void onStart() override;
  // Puts the lock back when the price has shown long enough.
  void onUpdate() override;
  void onPointerPress() override;
  void onPointerRelease() override;

 private:
  // The press came while the palette stood still.
  bool pressTaken_ = false;

  // The store key that marks the colour as bought.
  std::string storeKey() const { return "colorCode" + colorCode; }
};

}  // namespace pindora
