// The daily reminder and the social SDK hook.

#include <gtest/gtest.h>

#include "platform/log.h"
#include "services/DesktopSocialSdk.h"
#include "services/Notes.h"
#include "services/SocialHook.h"
#include "stencils/ActivatingVictoryMusic.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

using namespace std::chrono_literals;

// Checks the daily reminder made by Notes, and the way SocialHook turns the social SDK's hide and
// show callbacks into the scene's time scale. The scenes use recording services, so tests read
// back what was scheduled or called, and they move the clock or hide the game by hand. Loading the
// scene creates the components, and that is when reminders are scheduled and the SDK is started.
// The last test puts the real DesktopSocialSdk in place of the recorder and drives it with window
// events.
struct ReminderScene : SceneFixture {
  // Read through this when the scene is built, so a test can change it before loading.
  int generalMaxLevel = 30;
  ReminderScene() {
    scene->setBuilder([this](Scene& s) {
      Object* victory = s.createObject("Victory");
      auto* avm = victory->add<ActivatingVictoryMusic>();
      avm->GeneralMaxLevel = generalMaxLevel;
      // Notes reads GeneralMaxLevel from a component whose object is inactive.
      victory->setActive(false);
      s.createObject("Reminder")->add<Notes>()->AVM = avm;
      return true;
    });
  }
  RecordingNotifications& notes() { return services.notifications; }
};

TEST(Notes, TheTextCountsColouredAndRemainingPictures) {
  struct Case {
    // The text counts M + 1 coloured and G - M remaining pictures: 30 and 4 give 5 and 26. When G
    // equals M nothing remains and the other sentence is used. In the last case M + 1 wraps to
    // -2147483648, and 9 - 2147483647 is -2147483638.
    int32_t G, M;
    const char* text;
  } cases[] = {
      {30, 4, "You colored 5 pictures, there are 26 more!"},
      {30, 0, "You colored 1 pictures, there are 30 more!"},
      {9, 8, "You colored 9 pictures, there are 1 more!"},
      {9, 9, "Let's choose a picture to color it"},
      // A damaged store beyond the last level still gives a text, not a fault.
      {9, 2147483647, "You colored -2147483648 pictures, there are -2147483638 more!"},
  };
  for (auto& c : cases) EXPECT_EQ(Notes::reminderText(c.G, c.M), c.text) << c.G << " " << c.M;
}

TEST(Notes, EachCreationLeavesOneReminderADayAfterIt) {
  ReminderScene f;
  f.store.setInt("MaxLevel", 4);
  ASSERT_TRUE(f.scene->loadInitial());
  for (int i = 0; i < 2; ++i) {
    // Moving the clock gives each creation its own fire time, so the check below can tell that the
    // reminder left over is the newest one.
    f.services.clock.time += 3h;
    f.scene->loadScene();
    f.frames(1);
  }
  auto& n = f.notes();
  // Three creations, three cancels and one reminder left: each creation clears the old reminder
  // before it schedules its own.
  EXPECT_EQ(n.cancels, 3);
  ASSERT_EQ(n.scheduled.size(), 1u);
  const auto& sent = n.scheduled[0];
  EXPECT_EQ(sent.channelId, "042");
  EXPECT_EQ(sent.notification.fireTime, f.services.clock.time + 24h);
  EXPECT_EQ(sent.notification.title, "Pindora");
  EXPECT_EQ(sent.notification.text, "You colored 5 pictures, there are 26 more!");
  EXPECT_EQ(sent.notification.smallIcon, "");
  EXPECT_EQ(sent.notification.largeIcon, "justicon");
  EXPECT_EQ(sent.notification.repeatInterval, 0s);
  EXPECT_EQ(sent.notification.number, 0);
  EXPECT_FALSE(sent.notification.autoCancel);
  EXPECT_EQ(sent.notification.group, "");
  // The channel is registered again each time, with the same values.
  ASSERT_EQ(n.channels.size(), 3u);
  for (const NotificationChannel& c : n.channels) {
    EXPECT_EQ(c.id, "042");
    EXPECT_EQ(c.name, "Default Channel");
    EXPECT_EQ(c.description, "You draw very nice");
    EXPECT_EQ(c.importance, 4);
    EXPECT_FALSE(c.canBypassDnd);
    EXPECT_FALSE(c.canShowBadge);
    EXPECT_FALSE(c.enableLights);
    EXPECT_FALSE(c.enableVibration);
    EXPECT_TRUE(c.vibrationPattern.empty());
    EXPECT_EQ(c.lockScreenVisibility, 0);
  }
}

struct SocialScene : SceneFixture {
  SocialScene() {
    scene->setBuilder([](Scene& s) {
      s.createObject("Social")->add<SocialHook>();
      return true;
    });
  }
};

TEST(SocialHook, HidingStopsGameTimeAndShowingRunsItAgain) {
  SocialScene f;
  ASSERT_TRUE(f.scene->loadInitial());
  EXPECT_EQ(f.services.social.initializeCalls, 1);
  EXPECT_EQ(f.services.social.activations, 1);
  // The argument tells whether the game is visible, so false hides it.
  f.services.social.hide(false);
  double before = f.scene->time();
  // Three seconds of real frames pass, yet scene time must not move at all.
  f.frames(30, 0.1f);
  EXPECT_EQ(f.scene->timeScale(), 0.0f);
  EXPECT_EQ(f.scene->time(), before);
  EXPECT_EQ(f.scene->deltaTime(), 0.0f);
  f.services.social.hide(true);
  f.frames(1, 0.1f);
  EXPECT_EQ(f.scene->timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(f.scene->deltaTime(), 0.1f);
  // A reload only reports an activation; the callbacks still reach the scene.
  f.scene->loadScene();
  f.frames(1);
  EXPECT_EQ(f.services.social.initializeCalls, 1);
  EXPECT_EQ(f.services.social.activations, 2);
  // The first load's scene objects are gone by now, so this shows that the callback does not
  // depend on them.
  f.services.social.hide(false);
  EXPECT_EQ(f.scene->timeScale(), 0.0f);
}

TEST(SocialHook, AFailedStartLeavesOneLogLine) {
  SocialScene f;
  // Set before loading, because the hook starts the SDK while the scene is being created.
  f.services.social.initSucceeds = false;
  std::vector<std::string> lines;
  setLogSink([&lines](LogLevel, const std::string& t) { lines.push_back(t); });
  ASSERT_TRUE(f.scene->loadInitial());
  setLogSink({});
  // A failed start must not be reported as an activation.
  EXPECT_EQ(f.services.social.activations, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("social platform SDK failed to initialise"), std::string::npos);
}

TEST(DesktopSocialSdk, TheWindowPausesTheGameWhileNobodySeesIt) {
  SocialScene f;
  DesktopSocialSdk sdk;
  // Swapped in before the scene loads, so the hook starts this SDK and not the recorder.
  f.services.services.social = &sdk;
  // Minimised before the scene is up: paused from the start.
  sdk.windowShown(false);
  ASSERT_TRUE(f.scene->loadInitial());
  EXPECT_TRUE(sdk.isInitialized());
  // The activation is reported even though the window is hidden at the time.
  EXPECT_EQ(sdk.activations(), 1);
  EXPECT_EQ(f.scene->timeScale(), 0.0f);
  sdk.windowShown(true);
  EXPECT_EQ(f.scene->timeScale(), 1.0f);
  // A second "hidden" (minimised, then hidden) pauses once and stays paused.
  sdk.windowShown(false);
  sdk.windowShown(false);
  EXPECT_EQ(f.scene->timeScale(), 0.0f);
  sdk.windowShown(true);
  EXPECT_EQ(f.scene->timeScale(), 1.0f);
}

}  // namespace
}  // namespace pindora::test
