// The interstitial at scene switches and the analytics relay, on the flow
// tests' small copy of the game scene with the "Inter" object added.

#include <gtest/gtest.h>

#include "flow/FlowScene.h"
#include "flow/RetryButton.h"
#include "services/Tallo.h"
#include "services/VexoAddInterstitial.h"

namespace pindora::test {
namespace {

// Notes how many analytics events had been sent when each show came.
struct OrderedAds : RecordingAdvertising {
  RecordingAnalytics* analytics = nullptr;
  std::vector<size_t> eventsAtShow;
  void show(AdKind kind) override {
    eventsAtShow.push_back(analytics->events.size());
    RecordingAdvertising::show(kind);
  }
};

struct InterScene : FlowScene {
  OrderedAds ads;
  InterScene() {
    ads.analytics = &services.analytics;
    services.services.advertising = &ads;
    extra = [](Scene& s) {
      Object* inter = s.createObject("Inter");
      inter->setTag("Inter");
      inter->add<VexoAddInterstitial>();
    };
  }
  // The scene goes first: its components still talk to the service.
  ~InterScene() { scene.reset(); }
  Object* inter() const { return scene->findWithTag("Inter"); }
  VexoAddInterstitial& component() const { return *inter()->get<VexoAddInterstitial>(); }
  // One switch as the retry button makes it, up to the new scene's first frame.
  void retry() {
    untilHeld();
    at("EndScreen")->get<RetryButton>()->OnButton();
    frames(1);
  }
};

TEST(VexoAddInterstitial, SeventyPercentOfSwitchesShowOneEachAfterItsTwoEvents) {
  InterScene f;
  f.ads.interstitialLoaded = true;
  f.start();
  const int kSwitches = 1000;
  for (int i = 0; i < kSwitches; ++i) {
    size_t shownBefore = f.ads.eventsAtShow.size();
    size_t eventsBefore = f.services.analytics.events.size();
    f.retry();
    auto& events = f.services.analytics.events;
    if (f.ads.eventsAtShow.size() == shownBefore) {
      // No show: the only events are the level start of the new scene.
      for (size_t e = eventsBefore; e < events.size(); ++e) {
        ASSERT_TRUE(events[e].kind == "initialize" || events[e].kind == "progression") << i;
      }
      continue;
    }
    ASSERT_EQ(f.ads.eventsAtShow.size(), shownBefore + 1) << i;
    // Exactly the impression and then the interstitial's ad event, before the show.
    ASSERT_EQ(f.ads.eventsAtShow.back(), eventsBefore + 2) << i;
    EXPECT_EQ(events[eventsBefore].kind, "adImpression");
    EXPECT_EQ(events[eventsBefore + 1].kind, "ad");
    EXPECT_EQ(events[eventsBefore + 1].adType, AdType::Interstitial);
    EXPECT_EQ(events[eventsBefore + 1].placement, "Реклама между сценами");
    EXPECT_EQ(events[eventsBefore + 1].network, Tallo::networkName());
  }
  double share = static_cast<double>(f.ads.count("show")) / kSwitches;
  EXPECT_NEAR(share, 0.70, 0.03);
  EXPECT_EQ(f.ads.count("isLoaded"), f.ads.count("show"));
}

TEST(VexoAddInterstitial, TheDrawDecidesBeforeTheServiceIsAsked) {
  InterScene f;
  f.ads.interstitialLoaded = true;
  f.start();
  f.ads.calls.clear();
  f.component().ShowInterstitialWith(0.7f);
  f.component().ShowInterstitialWith(1.0f);
  EXPECT_TRUE(f.ads.calls.empty());
  EXPECT_TRUE(f.services.analytics.events.empty());
  f.component().ShowInterstitialWith(std::nextafter(0.7f, 0.0f));
  EXPECT_EQ(f.ads.count("show"), 1);
  // The set-up runs again after a show: initialised and listening anew.
  EXPECT_EQ(f.ads.count("initialize"), 1);
  EXPECT_EQ(f.ads.interstitialListener(), &f.component());
}

TEST(VexoAddInterstitial, WithNothingLoadedNothingIsLoggedOrShown) {
  InterScene f;
  f.start();
  for (int i = 0; i < 50; ++i) f.component().ShowInterstitialWith(0.1f);
  EXPECT_EQ(f.ads.count("isLoaded"), 50);
  EXPECT_EQ(f.ads.count("show"), 0);
  EXPECT_TRUE(f.services.analytics.events.empty());
}

TEST(VexoAddInterstitial, OneSurvivesReloadsAndTheCopiesGo) {
  InterScene f;
  f.start();
  Object* first = f.inter();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(f.ads.lastAppKey, VexoAddInterstitial::AppKey());
  EXPECT_EQ(VexoAddInterstitial::AppKey().size(), 48u);
  for (int reload = 0; reload < 3; ++reload) {
    f.retry();
    // The copy is there for its first frame, then gone.
    f.frames(1);
    auto all = f.scene->findAllWithTag("Inter");
    ASSERT_EQ(all.size(), 1u) << reload;
    EXPECT_EQ(all[0], first);
  }
  // The copies took the listener and gave it back when they went.
  EXPECT_EQ(f.ads.interstitialListener(), nullptr);
  f.ads.interstitialLoaded = true;
  f.component().ShowInterstitialWith(0.1f);
  EXPECT_EQ(f.ads.interstitialListener(), &f.component());
}

TEST(Tallo, ALevelStartAndItsCompletionCarryItsLabelThenTheAdEvent) {
  FlowScene f;
  f.levelCount = 13;
  f.generalMaxLevel = 12;
  f.store.setInt("MaxLevel", 12);
  f.store.setInt("Scene", 2);  // the chooser is up
  f.start();
  // Opened from the chooser.
  f.store.setInt("actualLevel", 3);
  f.openCard(12);
  f.at("Tallo")->get<Tallo>()->CompleteEvent();
  auto& e = f.services.analytics.events;
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, "initialize");
  EXPECT_EQ(e[1].kind, "progression");
  EXPECT_EQ(e[1].status, ProgressionStatus::Start);
  EXPECT_EQ(e[1].label, "Level 12");
  EXPECT_EQ(e[2].kind, "progression");
  EXPECT_EQ(e[2].status, ProgressionStatus::Complete);
  EXPECT_EQ(e[2].label, "Level 12");
  EXPECT_EQ(e[3].kind, "event");
  EXPECT_EQ(e[3].label, "Ad");
}

TEST(Tallo, ACompletionWithoutAStartHasAnEmptyLabel) {
  FlowScene f;
  f.store.setInt("actualLevel", 5);
  f.start();
  f.at("Tallo")->get<Tallo>()->CompleteEvent();
  auto& e = f.services.analytics.events;
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].status, ProgressionStatus::Complete);
  EXPECT_EQ(e[0].label, "");
  EXPECT_EQ(e[1].label, "Ad");
}

TEST(Tallo, EachAdEventHasItsTypeAndPlacement) {
  FlowScene f;
  f.start();
  Tallo& t = *f.at("Tallo")->get<Tallo>();
  t.InterAdEvent();
  t.RewardedAdEvent();
  t.BannerAdEvent();
  struct Want {
    AdType type;
    const char* placement;
  };
  const Want want[] = {{AdType::Interstitial, "Реклама между сценами"},
                       {AdType::RewardedVideo, "За размещение в галерее"},
                       {AdType::Banner, "Баннер"}};
  auto& e = f.services.analytics.events;
  ASSERT_EQ(e.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e[i].kind, "ad");
    EXPECT_EQ(e[i].adType, want[i].type);
    EXPECT_EQ(e[i].placement, want[i].placement);
    EXPECT_EQ(e[i].network, Tallo::networkName());
  }
}

}  // namespace
}  // namespace pindora::test
