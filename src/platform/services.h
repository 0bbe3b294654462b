#pragma once
// Outside services behind interfaces of our own. The desktop game and the
// headless runner each fill a Services with their providers; every service
// has a recording provider here, for tests and the headless runner.
//
// All calls into the game (listeners, callbacks) arrive on the main thread,
// from inside the frame: a provider that learns something on another thread
// holds it until the frame loop asks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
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

// ---------------------------------------------------------------------------
// Advertising: interstitials and rewarded videos.

enum class AdKind { Interstitial, RewardedVideo };

class InterstitialListener {
 public:
  virtual ~InterstitialListener() = default;
  virtual void onInterstitialLoaded(bool /*precache*/) {}
  virtual void onInterstitialFailedToLoad() {}
  virtual void onInterstitialFailedToShow() {}
  virtual void onInterstitialShown() {}
  virtual void onInterstitialClosed() {}
  virtual void onInterstitialClicked() {}
  virtual void onInterstitialExpired() {}
};

class RewardedVideoListener {
 public:
  virtual ~RewardedVideoListener() = default;
  virtual void onRewardedVideoLoaded(bool /*precache*/) {}
  virtual void onRewardedVideoFailedToLoad() {}
  virtual void onRewardedVideoFailedToShow() {}
  virtual void onRewardedVideoShown() {}
  virtual void onRewardedVideoClicked() {}
  virtual void onRewardedVideoClosed(bool /*finished*/) {}
  virtual void onRewardedVideoFinished(double /*amount*/, const std::string& /*name*/) {}
  virtual void onRewardedVideoExpired() {}
};

// A listener registered here must be unregistered (set to null) before it
// is destroyed; providers never call a listener after that.
class Advertising {
 public:
  virtual ~Advertising() = default;
  virtual void disableLocationPermissionCheck() = 0;
  // The application key is a secret of the build: providers never log it.
  virtual void initialize(const std::string& appKey, AdKind kind) = 0;
  virtual void setInterstitialListener(InterstitialListener* listener) = 0;
  virtual void setRewardedVideoListener(RewardedVideoListener* listener) = 0;
  virtual bool isLoaded(AdKind kind) = 0;
  virtual void show(AdKind kind) = 0;
  // Unregisters the listener if it is registered. Typed, so that forget(this)
  // from a class with other bases compares the listener part of it, which is
  // what the service holds.
  void forget(const InterstitialListener* listener) {
    if (listener && interstitialListener() == listener) setInterstitialListener(nullptr);
  }
  void forget(const RewardedVideoListener* listener) {
    if (listener && rewardedVideoListener() == listener) setRewardedVideoListener(nullptr);
  }
  // For a class that listens to both.
  template <class T>
  requires std::is_base_of_v<InterstitialListener, T> && std::is_base_of_v<RewardedVideoListener, T>
  void forget(const T* listener) {
    forget(static_cast<const InterstitialListener*>(listener));
    forget(static_cast<const RewardedVideoListener*>(listener));
  }
  virtual const InterstitialListener* interstitialListener() const = 0;
  virtual const RewardedVideoListener* rewardedVideoListener() const = 0;
};

// Records every call; what isLoaded answers is set by the test, and the
// test plays the service's part by calling the listeners.
class RecordingAdvertising : public Advertising {
 public:
  struct Call {
    std::string op;  // "disableLocationPermissionCheck", "initialize", "isLoaded", "show"
    AdKind kind = AdKind::Interstitial;
  };
  void disableLocationPermissionCheck() override {
    calls.push_back({"disableLocationPermissionCheck"});
  }
  void initialize(const std::string& appKey, AdKind kind) override {
    lastAppKey = appKey;
    calls.push_back({"initialize", kind});
  }
  void setInterstitialListener(InterstitialListener* l) override { interstitial = l; }
  void setRewardedVideoListener(RewardedVideoListener* l) override { rewarded = l; }
  bool isLoaded(AdKind kind) override {
    calls.push_back({"isLoaded", kind});
    return kind == AdKind::Interstitial ? interstitialLoaded : rewardedLoaded;
  }
  void show(AdKind kind) override { calls.push_back({"show", kind}); }
  const InterstitialListener* interstitialListener() const override { return interstitial; }
  const RewardedVideoListener* rewardedVideoListener() const override { return rewarded; }
  int count(const std::string& op) const {
    int n = 0;
    for (auto& c : calls) n += c.op == op;
    return n;
  }

  bool interstitialLoaded = false;
  bool rewardedLoaded = false;
  InterstitialListener* interstitial = nullptr;
  RewardedVideoListener* rewarded = nullptr;
  std::string lastAppKey;
  std::vector<Call> calls;
};

// ---------------------------------------------------------------------------
// Analytics.

enum class ProgressionStatus { Start, Complete };
enum class AdAction { Show };
enum class AdType { Interstitial, RewardedVideo, Banner };

// Progression events (level start and complete) and ad events.
class ProgressionAnalytics {
 public:
  virtual ~ProgressionAnalytics() = default;
  virtual void initialize() = 0;
  virtual void progressionEvent(ProgressionStatus status, const std::string& label) = 0;
  virtual void adEvent(AdAction action, AdType type, const std::string& network,
                       const std::string& placement) = 0;
};

// Named events without parameters, and the standard ad-impression event.
class EventAnalytics {
 public:
  virtual ~EventAnalytics() = default;
  virtual void logEvent(const std::string& name) = 0;
  virtual void logAdImpression() = 0;
};

// One list for both analytics services, so tests can check the order of
// events across them.
class RecordingAnalytics : public ProgressionAnalytics, public EventAnalytics {
 public:
  struct Event {
    std::string kind;  // "initialize", "progression", "ad", "event", "adImpression"
    ProgressionStatus status = ProgressionStatus::Start;
    std::string label;  // progression label or event name
    AdType adType = AdType::Interstitial;
    std::string network;
    std::string placement;
  };
  void initialize() override { events.push_back(make("initialize")); }
  void progressionEvent(ProgressionStatus status, const std::string& label) override {
    Event e = make("progression");
    e.status = status;
    e.label = label;
    events.push_back(e);
  }
  void adEvent(AdAction, AdType type, const std::string& network,
               const std::string& placement) override {
    Event e = make("ad");
    e.adType = type;
    e.network = network;
    e.placement = placement;
    events.push_back(e);
  }
  void logEvent(const std::string& name) override {
    Event e = make("event");
    e.label = name;
    events.push_back(e);
  }
  void logAdImpression() override { events.push_back(make("adImpression")); }
  std::vector<Event> events;

 private:
  static Event make(const char* kind) {
    Event e;
    e.kind = kind;
    return e;
  }
};

// ---------------------------------------------------------------------------
// The social platform SDK.

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  virtual bool isInitialized() const = 0;
  // initComplete runs once the SDK is up; onHide(shown) whenever the SDK
  // covers the game (shown false) or gives it back (shown true).
  virtual void initialize(std::function<void()> initComplete,
                          std::function<void(bool shown)> onHide) = 0;
  virtual void activateApp() = 0;
};

// Initialises at once; a test drives the hide callback through hide().
class RecordingSocialSdk : public SocialSdk {
 public:
  bool isInitialized() const override { return initialized; }
  void initialize(std::function<void()> initComplete, std::function<void(bool)> onHide) override {
    ++initializeCalls;
    initialized = initSucceeds;
    hideCallback = std::move(onHide);
    if (initComplete) initComplete();
  }
  void activateApp() override { ++activations; }
  void hide(bool shown) {
    if (hideCallback) hideCallback(shown);
  }
  bool initSucceeds = true;
  bool initialized = false;
  int initializeCalls = 0;
  int activations = 0;
  std::function<void(bool)> hideCallback;
};

// ---------------------------------------------------------------------------
// Local notifications.

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 0;  // none 0, low 2, default 3, high 4
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<int64_t> vibrationPattern;
  int lockScreenVisibility = 0;  // secret -1, private 0, public 1
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::chrono::system_clock::time_point fireTime;
  // Zero: fires once.
  std::chrono::seconds repeatInterval{0};
  // The remaining fields keep their zero values in this game.
  std::string style;
  std::string colour;
  int number = 0;
  bool autoCancel = false;
  bool showsStopwatch = false;
  std::string group;
  bool groupSummary = false;
  int groupAlertBehaviour = 0;
  std::string sortKey;
  std::string intentData;
  bool showTimestamp = false;
  std::chrono::system_clock::time_point customTimestamp{};
};

// A failing service logs and returns; it never blocks the frame.
class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  // Both the scheduled and the shown ones.
  virtual void cancelAll() = 0;
  virtual void registerChannel(const NotificationChannel& channel) = 0;
  // Returns the notification's identifier.
  virtual int send(const Notification& notification, const std::string& channelId) = 0;
};

// Keeps what a real service would hold: the channels and the notifications
// scheduled or shown.
class RecordingNotifications : public LocalNotifications {
 public:
  struct Sent {
    Notification notification;
    std::string channelId;
    int id;
  };
  void cancelAll() override {
    ++cancels;
    scheduled.clear();
  }
  void registerChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int send(const Notification& n, const std::string& channelId) override {
    scheduled.push_back({n, channelId, ++lastId});
    return lastId;
  }
  int cancels = 0;
  int lastId = 0;
  std::vector<NotificationChannel> channels;
  std::vector<Sent> scheduled;
};

// ---------------------------------------------------------------------------
// The share sheet and the device's media index.

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const std::string& file, const std::string& subject,
                     const std::string& text) = 0;
};

class RecordingShareSheet : public ShareSheet {
 public:
  struct Share {
    std::string file, subject, text;
  };
  void share(const std::string& file, const std::string& subject,
             const std::string& text) override {
    shares.push_back({file, subject, text});
  }
  std::vector<Share> shares;
};

// Tells the device's picture browsers that a new picture file exists.
class MediaIndex {
 public:
  virtual ~MediaIndex() = default;
  virtual void announce(const std::string& file, const std::string& mimeType) = 0;
};

class RecordingMediaIndex : public MediaIndex {
 public:
  void announce(const std::string& file, const std::string&) override { files.push_back(file); }
  std::vector<std::string> files;
};

// ---------------------------------------------------------------------------
// Folders and the clock.

struct Folders {
  std::string data;      // the app's private data folder (beside the store)
  std::string cache;     // the app's temporary cache folder
  std::string pictures;  // the device's picture folder for our pictures
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
};

// A clock that stands still until a test moves it.
class FixedClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return time; }
  std::chrono::system_clock::time_point time{
      std::chrono::seconds(1798104600)};  // 2026-12-24 09:30 UTC
};

// ---------------------------------------------------------------------------

struct Services {
  Haptics* haptics = nullptr;
  Advertising* advertising = nullptr;
  ProgressionAnalytics* progression = nullptr;
  EventAnalytics* events = nullptr;
  SocialSdk* social = nullptr;
  LocalNotifications* notifications = nullptr;
  ShareSheet* shareSheet = nullptr;
  MediaIndex* mediaIndex = nullptr;
  const Clock* clock = nullptr;
  Folders folders;
  // The run shows the frame-rate label (--fps).
  bool showFps = false;
};

// Services with the recording providers, owning them.
class HeadlessServices {
 public:
  HeadlessServices() {
    services.haptics = &haptics;
    services.advertising = &advertising;
    services.progression = &analytics;
    services.events = &analytics;
    services.social = &social;
    services.notifications = &notifications;
    services.shareSheet = &shareSheet;
    services.mediaIndex = &mediaIndex;
    services.clock = &clock;
  }
  HeadlessServices(const HeadlessServices&) = delete;
  HeadlessServices& operator=(const HeadlessServices&) = delete;
  Services services;
  RecordingHaptics haptics;
  RecordingAdvertising advertising;
  RecordingAnalytics analytics;
  RecordingSocialSdk social;
  RecordingNotifications notifications;
  RecordingShareSheet shareSheet;
  RecordingMediaIndex mediaIndex;
  FixedClock clock;
};

}  // namespace pindora
