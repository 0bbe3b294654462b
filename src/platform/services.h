#pragma once
// Outside services behind interfaces of our own. The desktop game and the
// headless runner each fill a Services with their providers.

#include <memory>
#include <string>
#include <vector>

namespace pindora {

// Short haptic feedback. A no-op on the desktop unless a device offers it.
class Haptics {
 public:
  virtual ~Haptics() = default;
  // A short tap; amplitude and frequency from 0 (weakest, lowest) to 1.
  virtual void emphasis(float amplitude, float frequency) = 0;
};

class NullHaptics : public Haptics {
 public:
  void emphasis(float, float) override {}
};

// Remembers every tap, for tests.
class RecordingHaptics : public Haptics {
 public:
  struct Tap {
    float amplitude;
    float frequency;
  };
  void emphasis(float amplitude, float frequency) override {
    calls.push_back({amplitude, frequency});
  }
  std::vector<Tap> calls;
};

struct Services {
  Haptics* haptics = nullptr;
};

// Services with the headless providers, owning them.
class HeadlessServices {
 public:
  HeadlessServices() { services.haptics = &haptics; }
  Services services;
  RecordingHaptics haptics;
};

}  // namespace pindora
