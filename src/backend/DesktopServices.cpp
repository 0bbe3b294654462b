/*
 * Builds the desktop providers and lends them to the game as plain pointers, so this object must
 * outlive whatever uses the services.
 */
#include "backend/DesktopServices.h"

#include "platform/scene.h"

namespace pindora {

DesktopServices::DesktopServices(const DesktopServicesOptions& o)
    : ads_(o.ads),
      events_(o.dataFolder, clock_),
      notifications_(runner_, DesktopNotifications::findPrograms(),
                     DesktopNotifications::sessionBusPresent(), o.iconFolder),
      showFps_(o.showFps) {}

void DesktopServices::install(Services& s) {
  s.advertising = &ads_;
  s.progression = &events_;
  s.events = &events_;
  s.social = &social_;
  s.notifications = &notifications_;
  s.clock = &clock_;
  s.showFps = showFps_;
}

void DesktopServices::frame(const Scene& scene) {
  // Paused time isn't counted; slowed or sped-up play counts at its real length.
  if (scene.timeScale() > 0) events_.addPlayTime(scene.unscaledDeltaTime());
}

}  // namespace pindora
