#pragma once
// The desktop's analytics: every event is one JSON line appended to
// events.jsonl in the data folder beside the store, kept on this computer and
// sent nowhere. When the file passes kMaxBytes it becomes events.jsonl.1
// (replacing an older one) and a new file begins. Play time is written as a
// "play" line about once a minute of play and when the log closes.
//
// Lines look like
//   {"time":"2026-12-24T09:30:00+0100","kind":"progression","status":"start","label":"Level 3"}
//   {"time":"...","kind":"ad","action":"show","type":"interstitial","network":"house","placement":"..."}
//   {"time":"...","kind":"event","name":"PictureSaved"}
//   {"time":"...","kind":"adImpression"}
//   {"time":"...","kind":"play","seconds":60}

#include <cstdint>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace pindora {

class EventLog : public ProgressionAnalytics, public EventAnalytics {
 public:
  static constexpr uintmax_t kMaxBytes = 1024 * 1024;
  static constexpr float kPlayLineEvery = 60;
  static constexpr const char* kFileName = "events.jsonl";

  // An empty folder keeps nothing.
  EventLog(std::string folder, const Clock& clock);
  ~EventLog() override;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void initialize() override {}
  void progressionEvent(ProgressionStatus status, const std::string& label) override;
  void adEvent(AdAction action, AdType type, const std::string& network,
               const std::string& placement) override;
  void logEvent(const std::string& name) override;
  void logAdImpression() override;

  // Seconds the game was played (shown and not paused) since the last call.
  void addPlayTime(float seconds);
  // Writes the play time not yet written.
  void flushPlayTime();

  std::string path() const;

 private:
  void append(const std::string& kind, const nlohmann::ordered_json& fields = {});

  std::string folder_;
  const Clock& clock_;
  float unwritten_ = 0;
  bool warned_ = false;
};

// The summary that `pindora --stats` prints: levels started and completed,
// pictures saved ("PictureSaved" events), advertisements shown, and the play
// time of each day, from the log and its older half in folder.
void printEventSummary(const std::string& folder, std::ostream& out);

}  // namespace pindora
