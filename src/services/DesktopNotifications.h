#pragma once
// The desktop's local notifications: a reminder is a systemd user timer that
// fires once at the notification's time, even when the game is closed, and
// whose service shows the notification through the freedesktop notification
// service with notify-send. Everything lives under one fixed unit name, so
// scheduling again replaces the reminder instead of adding one.
//
// Without a systemd user session, systemd-run, systemctl or notify-send the
// provider says so in one log line and does nothing else. The programs run on
// the runner's worker, so a service that hangs or fails never holds the frame.

#include <string>

#include "platform/services.h"
#include "services/CommandRunner.h"

namespace pindora {

class DesktopNotifications : public LocalNotifications {
 public:
  static constexpr const char* kUnit = "pindora-reminder";

  struct Programs {
    std::string systemdRun, systemctl, notifySend;
  };
  // The programs on PATH; any of them empty when missing.
  static Programs findPrograms();
  // Whether a user session bus is there to talk to.
  static bool sessionBusPresent();

  // iconFolder holds the large icons as <name>.png.
  DesktopNotifications(CommandRunner& runner, Programs programs, bool sessionBus,
                       std::string iconFolder);

  void cancelAll() override;
  void registerChannel(const NotificationChannel& channel) override;
  int send(const Notification& notification, const std::string& channelId) override;

  bool usable() const { return usable_; }

  // The timer's calendar time for a moment, in UTC ("2026-12-25 09:30:00 UTC").
  static std::string calendarTime(std::chrono::system_clock::time_point t);

 private:
  bool checkUsable();
  CommandRunner& runner_;
  Programs programs_;
  bool usable_;
  bool told_ = false;
  std::string iconFolder_;
  NotificationChannel channel_;
  int lastId_ = 0;
};

}  // namespace pindora
