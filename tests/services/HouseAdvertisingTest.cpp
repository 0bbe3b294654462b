// The house advertisements against a small scene with the card on "Inter".

#include <gtest/gtest.h>

#include "platform/store.h"
#include "services/HouseAdCard.h"
#include "services/HouseAdvertising.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

// Runs the house ad service and its card through whole ad lives and checks what the listeners
// hear. AdScene builds the card under "Inter", and start() loads the scene before it registers one
// Heard object as listener for both ad kinds. Callbacks arrive on a later frame, so a test steps
// frames between acting on the service and reading Heard::calls. Each test compares the whole
// list, so an extra, missing or reordered callback fails it.
struct Heard : InterstitialListener, RewardedVideoListener {
  std::vector<std::string> calls;
  void onInterstitialLoaded(bool) override { calls.push_back("loaded"); }
  void onInterstitialShown() override { calls.push_back("shown"); }
  void onInterstitialClosed() override { calls.push_back("closed"); }
  void onInterstitialFailedToShow() override { calls.push_back("failed to show"); }
  void onRewardedVideoLoaded(bool) override { calls.push_back("video loaded"); }
  void onRewardedVideoShown() override { calls.push_back("video shown"); }
  void onRewardedVideoFinished(double, const std::string&) override {
    calls.push_back("video finished");
  }
  void onRewardedVideoClosed(bool finished) override {
    calls.push_back(finished ? "video closed finished" : "video closed early");
  }
};

struct AdScene : SceneFixture {
  HouseAdvertising ads;
  Heard heard;
  // The builder runs at loadInitial(), not here, so a test can still write to the store between
  // construction and start().
  explicit AdScene(bool enabled = true) : ads(enabled) {
    services.services.advertising = &ads;
    scene->setBuilder([](Scene& s) {
      Object* inter = s.createObject("Inter");
      inter->setTag("Inter");
      auto* card = inter->add<HouseAdCard>();
      card->Card = s.createObject("HouseAd", inter);
      card->CloseButton = s.createObject("Close", card->Card.get());
      Object* count = s.createObject("Countdown", card->Card.get());
      card->Countdown = count->add<UiText>();
      return true;
    });
  }
  // The scene goes first: its card still talks to the service.
  ~AdScene() { scene.reset(); }
  void start() {
    ASSERT_TRUE(scene->loadInitial());
    ads.setInterstitialListener(&heard);
    ads.setRewardedVideoListener(&heard);
    frames(1);
  }
  bool cardUp() const { return scene->find("Inter/HouseAd")->activeSelf(); }
  bool closeShown() const { return scene->find("Inter/HouseAd/Close")->activeSelf(); }
  std::string countdown() const {
    return scene->find("Inter/HouseAd/Countdown")->get<UiText>()->text;
  }
  HouseAdCard& card() const { return *scene->find("Inter")->get<HouseAdCard>(); }
};

TEST(HouseAdvertising, AnInterstitialCanBeClosedAfterThreeSeconds) {
  AdScene f;
  f.start();
  f.ads.initialize("secret", AdKind::Interstitial);
  EXPECT_TRUE(f.heard.calls.empty());  // never from inside a call
  f.frames(1);
  EXPECT_EQ(f.heard.calls, (std::vector<std::string>{"loaded"}));
  ASSERT_TRUE(f.ads.isLoaded(AdKind::Interstitial));
  f.ads.show(AdKind::Interstitial);
  EXPECT_TRUE(f.cardUp());
  EXPECT_FALSE(f.closeShown());
  // Showing uses up the loaded ad: none is ready while this one is on screen.
  EXPECT_FALSE(f.ads.isLoaded(AdKind::Interstitial));
  EXPECT_EQ(f.countdown(), "3");
  // 150 frames at 60 a second are 2.5 s. That leaves 0.5 s of the three, which the label rounds up
  // to 1.
  f.frames(60 * 2 + 30);
  EXPECT_FALSE(f.closeShown());
  EXPECT_EQ(f.countdown(), "1");
  // Esc waits for the close button too.
  f.card().Escape();
  EXPECT_TRUE(f.cardUp());
  // 190 frames in all, about 3.17 s, so the wait is over and Escape() now works.
  f.frames(40);
  EXPECT_TRUE(f.closeShown());
  f.card().Escape();
  EXPECT_FALSE(f.cardUp());
  f.frames(1);
  EXPECT_EQ(f.heard.calls, (std::vector<std::string>{"loaded", "shown", "closed"}));
  // Another ad is ready after the close, though the list above holds a single "loaded".
  EXPECT_TRUE(f.ads.isLoaded(AdKind::Interstitial));
}

TEST(HouseAdvertising, AVideoWatchedToItsEndFinishesAndOneLeftEarlyDoesNot) {
  for (bool early : {false, true}) {
    AdScene f;
    f.start();
    // No initialize() comes first; the video can be shown without it.
    f.ads.show(AdKind::RewardedVideo);
    EXPECT_TRUE(f.closeShown());
    EXPECT_EQ(f.countdown(), "5");
    if (early) {
      f.frames(60);
      f.card().Close();
    } else {
      // 302 frames are just over the five seconds. The card then goes down by itself, with no
      // Close().
      f.frames(60 * 5 + 2);
    }
    EXPECT_FALSE(f.cardUp());
    f.frames(1);
    std::vector<std::string> want = {"video shown", "video finished", "video closed finished"};
    if (early) want = {"video shown", "video closed early"};
    EXPECT_EQ(f.heard.calls, want) << early;
  }
}

TEST(HouseAdvertising, SwitchedOffNothingIsEverLoaded) {
  for (bool byOption : {true, false}) {
    AdScene f(byOption ? false : true);
    // In this round the service is built enabled, and the stored 0 alone switches it off.
    if (!byOption) f.store.setInt("Ads", 0);
    f.start();
    f.ads.initialize("", AdKind::Interstitial);
    f.ads.initialize("", AdKind::RewardedVideo);
    EXPECT_FALSE(f.ads.isLoaded(AdKind::Interstitial));
    EXPECT_FALSE(f.ads.isLoaded(AdKind::RewardedVideo));
    f.ads.show(AdKind::Interstitial);
    f.frames(2);
    EXPECT_FALSE(f.cardUp());
    EXPECT_EQ(f.heard.calls, (std::vector<std::string>{"failed to show"})) << byOption;
  }
}

}  // namespace
}  // namespace pindora::test
