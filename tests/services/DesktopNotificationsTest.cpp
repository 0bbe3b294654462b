// Reminders through a systemd user timer, against fake systemctl, systemd-run
// and notify-send programs that write down how they were called.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "services/DesktopNotifications.h"
#include "services/Notes.h"
#include "stencils/ActivatingVictoryMusic.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of fake programs. Each call appends one record to calls.txt: the
// program's name, then each argument on its own line, then a blank line.
// systemctl waits while a file named "hold" exists.
struct FakeSystem {
  std::string dir = makeTempDir("pindora-fake");
  FakeSystem() {
    for (const char* name : {"systemctl", "systemd-run", "notify-send"}) {
      std::string path = dir + "/" + name;
      std::ofstream f(path);
      f << "#!/bin/sh\n";
      // The wait comes before the line that records the call, so a held systemctl leaves nothing
      // in calls.txt until "hold" is removed.
      if (std::string(name) == "systemctl")
        f << "while [ -e '" << dir << "/hold' ]; do sleep 0.01; done\n";
      // The braces put the whole record under one append. printf writes an argument as it stands,
      // where echo could take one like "-n" as its own option. A call "systemctl --user stop"
      // becomes three lines and a blank one.
      f << "{ echo " << name << "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo; } >> '"
        << dir << "/calls.txt'\n";
      // Closed before it can be run: this flushes the script, and Linux refuses to execute a file
      // that is still open for writing.
      f.close();
      chmod(path.c_str(), 0755);
    }
    std::ofstream(dir + "/justicon.png") << "png";
  }
  ~FakeSystem() { fs::remove_all(dir); }
  DesktopNotifications::Programs programs() const {
    return {dir + "/systemd-run", dir + "/systemctl", dir + "/notify-send"};
  }
  // Reads the records back. A blank line ends a record, so one without its blank line yet is left
  // out, and a calls.txt that does not exist gives an empty list.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(dir + "/calls.txt");
    std::string line;
    std::vector<std::string> call;
    while (std::getline(in, line)) {
      if (line.empty()) {
        out.push_back(call);
        call.clear();
      } else {
        call.push_back(line);
      }
    }
    return out;
  }
};

// A scene with just enough in it to trigger a reminder when it loads. It keeps a pointer to the
// provider, so the provider must be declared before it and outlive it.
struct ReminderScene : SceneFixture {
  ReminderScene(LocalNotifications& provider) {
    services.services.notifications = &provider;
    store.setInt("MaxLevel", 4);
    scene->setBuilder([](Scene& s) {
      Object* victory = s.createObject("Victory");
      auto* avm = victory->add<ActivatingVictoryMusic>();
      // With MaxLevel 4 in the store, these 30 levels give the numbers in the reminder: 4 + 1 = 5
      // pictures coloured and 30 - 4 = 26 to go.
      avm->GeneralMaxLevel = 30;
      victory->setActive(false);
      s.createObject("Reminder")->add<Notes>()->AVM = avm;
      return true;
    });
  }
};

TEST(DesktopNotifications, EachStartReplacesTheOneTimerADayAhead) {
  FakeSystem fake;
  SpawnRunner runner;
  DesktopNotifications provider(runner, fake.programs(), true, fake.dir);
  ReminderScene f(provider);
  ASSERT_TRUE(f.scene->loadInitial());
  for (int i = 0; i < 2; ++i) {
    // The clock moves before each load, so the three timers get different times and the last call
    // can be told from the earlier ones.
    f.services.clock.time += 1h;
    f.scene->loadScene();
    f.frames(1);
  }
  // The programs run apart from the frame, so their records are complete only once the runner is
  // idle.
  ASSERT_TRUE(runner.waitIdle(10000));
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 9u);
  const std::vector<std::string> stop = {"systemctl", "--user", "stop", "pindora-reminder.timer",
                                         "pindora-reminder.service"};
  // Three loads make three calls each, nine in all; load i has records 3i to 3i + 2. The old units
  // are stopped and their failed state cleared first, because systemd-run will not create a unit
  // whose name is still loaded.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[3 * i], stop);
    EXPECT_EQ(calls[3 * i + 1][2], "reset-failed");
    EXPECT_EQ(calls[3 * i + 2][0], "systemd-run");
  }
  // The whole command in order. The first "--" ends the options of systemd-run, the second those
  // of notify-send.
  const std::vector<std::string> last = {
      "systemd-run",
      "--user",
      "--quiet",
      "--collect",
      "--unit=pindora-reminder",
      "--description=Pindora daily reminder",
      "--on-calendar=" + DesktopNotifications::calendarTime(f.services.clock.time + 24h),
      "--timer-property=AccuracySec=1min",
      "--",
      fake.dir + "/notify-send",
      "--app-name=Pindora",
      "--urgency=normal",
      "--icon=" + fake.dir + "/justicon.png",
      "--",
      "Pindora",
      "You colored 5 pictures, there are 26 more!"};
  EXPECT_EQ(calls[8], last);
  // 2026-12-24 09:30 UTC and two hours, a day later.
  EXPECT_EQ(DesktopNotifications::calendarTime(f.services.clock.time + 24h),
            "2026-12-25 11:30:00 UTC");
}

TEST(DesktopNotifications, TextIsPassedAsItStandsAndCannotReachTheEnvironment) {
  FakeSystem fake;
  SpawnRunner runner;
  DesktopNotifications provider(runner, fake.programs(), true, "");
  Notification n;
  // The leading dash would read as an option without the "--" before it, and the spaces, semicolon
  // and backticks would split or run if a shell saw them. Arriving as one argument shows that
  // neither happens.
  n.title = "-x; rm -rf ~ `id`";
  n.text = "$HOME and $(id) 'quoted' \"too\"";
  provider.send(n, "042");
  ASSERT_TRUE(runner.waitIdle(10000));
  auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 1u);
  auto& argv = calls[0];
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[argv.size() - 3], "--");
  EXPECT_EQ(argv[argv.size() - 2], "-x; rm -rf ~ `id`");
  // "$$" is the service manager's plain "$".
  EXPECT_EQ(argv.back(), "$$HOME and $$(id) 'quoted' \"too\"");
}

TEST(DesktopNotifications, AServiceThatHangsNeverHoldsTheFrame) {
  FakeSystem fake;
  // The file must exist before the scene loads, or the first systemctl would go straight through.
  std::ofstream(fake.dir + "/hold") << "";
  SpawnRunner runner;
  DesktopNotifications provider(runner, fake.programs(), true, "");
  ReminderScene f(provider);
  // Comes back while systemctl still waits.
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(3);
  // False means that work is still pending after 50 ms, although the load and three frames have
  // already returned.
  EXPECT_FALSE(runner.waitIdle(50));
  EXPECT_TRUE(fake.calls().empty());
  // Removed before the long wait, which would otherwise run out; the three calls of the single
  // load then follow.
  fs::remove(fake.dir + "/hold");
  ASSERT_TRUE(runner.waitIdle(10000));
  EXPECT_EQ(fake.calls().size(), 3u);
}

TEST(DesktopNotifications, WithoutASessionOneLineAndNothingElse) {
  FakeSystem fake;
  struct Case {
    DesktopNotifications::Programs programs;
    bool bus;
  } cases[] = {{fake.programs(), false},
               {{fake.dir + "/systemd-run", fake.dir + "/systemctl", ""}, true},
               {{"", "", ""}, true}};
  for (auto& c : cases) {
    SpawnRunner runner;
    DesktopNotifications provider(runner, c.programs, c.bus, "");
    ReminderScene f(provider);
    std::vector<std::string> lines;
    setLogSink([&lines](LogLevel, const std::string& t) { lines.push_back(t); });
    ASSERT_TRUE(f.scene->loadInitial());
    f.scene->loadScene();
    f.frames(1);
    // The sink writes into lines by reference, so it is taken off before this pass of the loop
    // ends and lines is destroyed.
    setLogSink({});
    ASSERT_TRUE(runner.waitIdle(10000));
    // Each case loads the scene twice, yet one line is expected: the notice is not repeated on a
    // reload.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(fake.calls().empty());
  }
}

}  // namespace
}  // namespace pindora::test
