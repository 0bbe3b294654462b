#pragma once
// Shows the interface variant of the chosen language: one object of Lang per
// language number, the one under "LangCode" active, the others not.

#include <vector>

#include "platform/scene.h"

namespace pindora {

class MultiLanguage : public Component {
 public:
  static constexpr int kDefaultLanguage = 1;
  std::vector<Ref<Object>> Lang;

  // Called before the first frame and on every enabling: the same steps.
  void onStart() override;
  void onEnable() override;

  // Bound in the scene; switches to the stored language if it changed.
  void ChangeLang();

  int langCode() const { return LangCode; }

 private:
  void showStored();
  // The stored number, or the default (with one log line) when the store
  // holds one that names no variant.
  int storedLanguage() const;
  void setShown(int index, bool on);

  int LangCode = kDefaultLanguage;
};

}  // namespace pindora
