/*
 * Runs a shop button through three phases: locked, price shown, usable. onEnable works out the
 * phase from the composition in view, the price label and the store; OnDown then moves it on,
 * paying when the price is already showing. A usable item is applied to the composition through
 * the gallery.
 */
#include "gallery/Chooser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "gallery/Gallery.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "rewards/BiggerSmaller.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(Chooser) {
  // "type" names the component in a scene file, so the field goes by this.
  t.field("itemType", &Chooser::type).required();
  t.field("Code", &Chooser::Code);
  t.field("Menu0", &Chooser::Menu0).required();
  t.field("Menu1", &Chooser::Menu1).required();
  t.field("Gllry", &Chooser::Gllry).required();
  t.field("ButtonPhase", &Chooser::ButtonPhase);
  t.field("BS", &Chooser::BS).required();
  t.field("AS", &Chooser::AS).required();
  t.method("OnDown", &Chooser::OnDown);
}

namespace {

// The price a label shows, or -1 when it holds no whole number.
int priceOf(const Object* price) {
  const auto* label = price ? price->get<UiText>() : nullptr;
  if (!label) return -1;
  const std::string& s = label->text;
  int value = -1;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole label must be digits: "120" gives 120, while "120 $", "-5" and an empty label give
  // -1.
  if (ec != std::errc() || end != s.data() + s.size() || value < 0) return -1;
  return value;
}

}  // namespace

std::string Chooser::kind() const {
  std::string t = type;
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t;
}

void Chooser::setOpacity(float alpha) {
  if (icon) icon->colour.a = alpha;
}

void Chooser::onEnable() {
  Object& self = object();
  Lock = self.child("Lock");
  Price = self.child("Price");
  Chosen = self.child("Chosen");
  icon = self.get<UiImage>();
  // The ownership key uses type as spelled, not the lower-case kind: code 3 of "Frame" is
  // "3Frame". Respelling type would lose earlier purchases.
  PrefsCode = std::to_string(Code) + type;
  if (Price) Price->setActive(false);

  const std::string t = kind();
  if ((t == "decor" || t == "frame") && Gllry) {
    // The index may point at no composition, so it is checked before the list is read.
    const int c = Gllry->actualComposition();
    if (c >= 0 && c < Gllry->compositionCount()) {
      const Composition& inView = (*Gllry->allCompositions)[c];
      if (Code == (t == "decor" ? inView.Decor : inView.Frame)) {
        if (Chosen) Chosen->setActive(true);
        ButtonPhase = kUsable;
        setOpacity(1);
        // An item already on the composition is usable whatever its price or purchase record.
        return;
      }
    }
    if (Chosen) Chosen->setActive(false);
  }
  const auto* label = Price ? Price->get<UiText>() : nullptr;
  // A price of exactly "0" makes the item free, with no record needed.
  if ((label && label->text == "0") || scene().store().has(PrefsCode)) {
    ButtonPhase = kUsable;
    setOpacity(1);
  } else {
    ButtonPhase = kLocked;
    if (Lock) Lock->setActive(true);
    setOpacity(0.5f);
  }
}

void Chooser::apply() {
  const std::string t = kind();
  if (t == "decor") {
    Gllry->ChangeDecor(Code);
  } else if (t == "frame") {
    Gllry->ChangeFrame(Code);
  }
  // The menus switch even when the kind is neither decor nor frame.
  Menu1->setActive(true);
  Menu0->setActive(false);
}

void Chooser::OnDown() {
  switch (ButtonPhase) {
    case kUsable:
      apply();
      break;
    case kPriceShown: {
      Store& store = scene().store();
      const int price = priceOf(Price.get());
      if (price < 0) {
        logWarning("Shop button '" + object().path() + "': the price label holds no whole number");
        return;
      }
      const int32_t money = store.getInt(keys::kMoney);
      // Money equal to the price is enough. Too little leaves the phase alone, so a later press
      // tries again.
      if (money < price) {
        if (BS) BS->setEnabled(true);
        return;
      }
      if (AS) AS->play();
      // With 50 in store and a price of 30, 20 remain. The record under PrefsCode is what makes
      // onEnable find the item usable next time.
      store.setInt(keys::kMoney, money - price);
      store.setInt(PrefsCode, 1);
      if (Price) Price->setActive(false);
      ButtonPhase = kUsable;
      setOpacity(1);
      apply();
      break;
    }
    // The first press on a locked item only swaps the lock for the price; buying takes a second
    // one.
    default:
      if (Lock) Lock->setActive(false);
      if (Price) Price->setActive(true);
      ButtonPhase = kPriceShown;
      break;
  }
}

}  // namespace pindora
