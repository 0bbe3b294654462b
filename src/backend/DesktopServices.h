#pragma once
// The outside services of the desktop game: house advertisements, the local
// events log, the window-driven social SDK and reminders through systemd
// timers and notify-send. Built before the runner and kept until after it,
// since the scene's components hold on to them.

#include <memory>
#include <string>

#include "platform/services.h"
#include "services/DesktopNotifications.h"
#include "services/DesktopSocialSdk.h"
#include "services/EventLog.h"
#include "services/HouseAdvertising.h"

namespace pindora {

class Scene;

struct DesktopServicesOptions {
  std::string dataFolder;  // beside the store; empty keeps no events
  std::string iconFolder;  // the notification icons
  bool ads = true;         // false: --no-ads
  bool showFps = false;
};

class DesktopServices {
 public:
  explicit DesktopServices(const DesktopServicesOptions& options);
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Puts the desktop providers into services, keeping the ones it has none
  // for (haptics, share sheet, media index).
  void install(Services& services);
  // Once a frame: counts the time the game was played.
  void frame(const Scene& scene);
  // From the window: minimised or hidden, or shown again.
  void windowShown(bool shown) { social_.windowShown(shown); }

 private:
  SystemClock clock_;
  HouseAdvertising ads_;
  EventLog events_;
  DesktopSocialSdk social_;
  // The runner's worker goes after the provider that queues on it.
  SpawnRunner runner_;
  DesktopNotifications notifications_;
  bool showFps_;
};

}  // namespace pindora
