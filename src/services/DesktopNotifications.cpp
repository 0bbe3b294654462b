/*
 * Schedules a reminder by handing the runner a systemd-run command line, and clears it with
 * systemctl stop and reset-failed. Both paths first ask checkUsable, which lets nothing through
 * unless the session bus and all three programs were there when the object was built. send takes
 * its urgency from the channel that registerChannel stored, so a channel has to be registered
 * first for its importance to count.
 */
#include "services/DesktopNotifications.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/log.h"

namespace pindora {

DesktopNotifications::Programs DesktopNotifications::findPrograms() {
  return {findOnPath("systemd-run"), findOnPath("systemctl"), findOnPath("notify-send")};
}

// Either a bus address in the environment or an entry named bus in the runtime folder will do; the
// error code keeps a failed lookup from throwing.
bool DesktopNotifications::sessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ec);
}

DesktopNotifications::DesktopNotifications(CommandRunner& runner, Programs programs,
                                           bool sessionBus, std::string iconFolder)
    : runner_(runner),
      programs_(std::move(programs)),
      usable_(sessionBus && !programs_.systemdRun.empty() && !programs_.systemctl.empty() &&
              !programs_.notifySend.empty()),
      iconFolder_(std::move(iconFolder)) {}

bool DesktopNotifications::checkUsable() {
  if (!usable_ && !told_) {
    told_ = true;
    logInfo(
        "reminders: no systemd user session with systemd-run, systemctl and notify-send "
        "(libnotify-bin) here, so the daily reminder is not scheduled");
  }
  return usable_;
}

// UTC keeps the moment the same whatever time zone the machine is set to.
std::string DesktopNotifications::calendarTime(std::chrono::system_clock::time_point t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

void DesktopNotifications::cancelAll() {
  if (!checkUsable()) return;
  const std::string timer = std::string(kUnit) + ".timer",
                    service = std::string(kUnit) + ".service";
  // Stopping a transient timer removes it; either may not exist.
  runner_.run({{programs_.systemctl, "--user", "stop", timer, service}, true});
  // A failed unit can stay loaded under its name, which would keep the next reminder from taking
  // it.
  runner_.run({{programs_.systemctl, "--user", "reset-failed", timer, service}, true});
}

void DesktopNotifications::registerChannel(const NotificationChannel& channel) {
  channel_ = channel;
}

// The service manager expands "$NAME" in a command's words; "$$" is a
// plain "$", so a text can never pull in the environment.
static std::string literal(const std::string& text) {
  // "Win $5" becomes "Win $$5", which the service manager turns back into "Win $5".
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '$') out += '$';
  }
  return out;
}

// Returns 0 when reminders are not usable, else a running number from 1; that number tells that
// the command was handed over, not that it worked.
int DesktopNotifications::send(const Notification& n, const std::string& channelId) {
  if (!checkUsable()) return 0;
  std::vector<std::string> argv = {programs_.systemdRun,
                                   "--user",
                                   "--quiet",
                                   "--collect",
                                   "--unit=" + std::string(kUnit),
                                   "--description=Pindora daily reminder",
                                   "--on-calendar=" + calendarTime(n.fireTime),
                                   "--timer-property=AccuracySec=1min",
                                   "--",
                                   programs_.notifySend,
                                   "--app-name=Pindora"};
  // Importance: none 0, low 2, default 3, high 4.
  int importance = channelId == channel_.id ? channel_.importance : 3;
  // Importance 0 to 2 goes out as low and 3 or more as normal, the latter also when channelId is
  // not the registered channel.
  argv.push_back(importance <= 2 ? "--urgency=low" : "--urgency=normal");
  if (!n.largeIcon.empty() && !iconFolder_.empty()) {
    std::string icon = iconFolder_ + "/" + n.largeIcon + ".png";
    std::error_code ec;
    if (std::filesystem::exists(icon, ec)) argv.push_back("--icon=" + literal(icon));
  }
  // What follows is text, even when it starts with a dash.
  argv.push_back("--");
  argv.push_back(literal(n.title));
  argv.push_back(literal(n.text));
  runner_.run({std::move(argv), false});
  return ++lastId_;
}

}  // namespace pindora
