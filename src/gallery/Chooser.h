#pragma once
// One button of the gallery shop: a frame or a decoration, free, bought, or
// locked behind a price in diamonds. A locked press shows the price, the
// next buys when the money suffices; a usable press hangs the item on the
// composition in view and closes the menu. A bought item stays bought for
// every composition.

#include <string>

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace pindora {

class BiggerSmaller;
class Gallery;

class Chooser : public Component {
 public:
  enum Phase { kUsable = 0, kPriceShown = 1, kLocked = 2 };

  // "frame" or "decor", in any letter case.
  std::string type;
  // The item's index in the gallery's frame or decoration catalogue.
  int Code = 0;
  // The child "Chosen": this item is on the composition in view.
  Ref<Object> Chosen;
  Ref<Object> Menu0;
  Ref<Object> Menu1;
  Ref<Gallery> Gllry;
  // The children "Lock" (the padlock) and "Price" (a label holding the
  // price in decimal; "0" makes the item free).
  Ref<Object> Lock;
  Ref<Object> Price;

 private:
  // Code in decimal followed by type as the scene writes it.
  std::string PrefsCode;

 public:
  int ButtonPhase = kUsable;

 private:
  Ref<UiImage> icon;

 public:
  Ref<BiggerSmaller> BS;
  Ref<AudioSource> AS;

  // Called each time the button is shown: its phase is set afresh from the
  // composition in view and the item's key.
  void onEnable() override;

  void OnDown();

  const std::string& prefsCode() const { return PrefsCode; }

 private:
  void apply();
  void setOpacity(float alpha);
  std::string kind() const;
};

}  // namespace pindora
