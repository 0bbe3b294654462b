#include "backend/DeviceHaptics.h"

#include <SDL.h>

#include <algorithm>

#include "platform/log.h"

namespace pindora {

DeviceHaptics::DeviceHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() < 1) return;
  device_ = SDL_HapticOpen(0);
  if (device_ && SDL_HapticRumbleInit(device_) != 0) {
    SDL_HapticClose(device_);
    device_ = nullptr;
  }
  if (device_) logInfo(std::string("haptics on ") + SDL_HapticName(0));
}

DeviceHaptics::~DeviceHaptics() {
  if (device_) SDL_HapticClose(device_);
}

void DeviceHaptics::emphasis(float amplitude, float frequency) {
  if (!device_) return;
  // A rumble motor has no frequency; a higher one reads as a shorter, crisper tap.
  const Uint32 ms = static_cast<Uint32>(40 - 25 * std::clamp(frequency, 0.0f, 1.0f));
  SDL_HapticRumblePlay(device_, std::clamp(amplitude, 0.0f, 1.0f), ms);
}

}  // namespace pindora
