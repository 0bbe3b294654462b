#pragma once
// Haptics on a desktop: a rumble on the first haptic device SDL finds (a
// game pad, say); nothing at all when there is none.

#include "platform/services.h"

struct _SDL_Haptic;

namespace pindora {

class DeviceHaptics : public Haptics {
 public:
  DeviceHaptics();
  ~DeviceHaptics() override;
  DeviceHaptics(const DeviceHaptics&) = delete;
  DeviceHaptics& operator=(const DeviceHaptics&) = delete;

  void emphasis(float amplitude, float frequency) override;
  bool available() const { return device_ != nullptr; }

 private:
  _SDL_Haptic* device_ = nullptr;
};

}  // namespace pindora
