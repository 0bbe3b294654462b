#pragma once
// Outside services behind interfaces of our own. The desktop game and the
// headless runner each fill a Services with their providers.

#include <memory>
#include <string>
#include <vector>

namespace pindora {

// Short vibrations. A no-op on the desktop unless a device offers it.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void vibrate(int milliseconds) = 0;
};

class NullHaptics : public Haptics {
 public:
  void vibrate(int) override {}
};

// Remembers every vibration, for tests.
class RecordingHaptics : public Haptics {
 public:
  void vibrate(int ms) override { calls.push_back(ms); }
  std::vector<int> calls;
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
