#pragma once
// An on/off setting of ours kept in the store under Key (the ads and the
// colour help of the settings panel), with a mark shown while it is off.

#include <string>

#include "platform/scene.h"

namespace pindora {

class SettingSwitch : public Component {
 public:
  std::string Key;
  // What a missing key reads as: 1 on, 0 off.
  int32_t Default = 1;
  Ref<Object> Line;

  void onEnable() override;
  // Bound to the switch's button.
  void Toggle();

  bool on() const;
  // The setting as the rest of the game reads it.
  static bool on(const Scene& scene, const std::string& key, int32_t fallback);

 private:
  void show();
};

}  // namespace pindora
