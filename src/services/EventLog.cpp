/*
 * Keeps a local log of play as one JSON object per line and sums it up as text. The event methods
 * build their fields and pass them to append, which adds time and kind, moves a full file aside
 * and writes. Play time gathers in unwritten_ and is logged in whole seconds. printEventSummary
 * reads the older file and the current one into one Summary, so the kinds and field names written
 * must match those readInto looks for.
 */
#include "services/EventLog.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace pindora {

namespace fs = std::filesystem;

EventLog::EventLog(std::string folder, const Clock& clock)
    : folder_(std::move(folder)), clock_(clock) {}

EventLog::~EventLog() {
  // The whole seconds gathered since the last play line would be lost otherwise.
  flushPlayTime();
}

std::string EventLog::path() const {
  return folder_.empty() ? "" : (fs::path(folder_) / kFileName).string();
}

static std::string localTime(std::chrono::system_clock::time_point t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &tm);
  return text;
}

// An empty folder turns logging off. Without fields the line holds just time and kind.
void EventLog::append(const std::string& kind, const nlohmann::ordered_json& fields) {
  if (folder_.empty()) return;
  nlohmann::ordered_json line;
  line["time"] = localTime(clock_.now());
  line["kind"] = kind;
  if (fields.is_object()) {
    for (auto& [k, v] : fields.items()) line[k] = v;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::string file = path();
  // On an error, such as a missing file, file_size returns the largest value, so the check of ec
  // is what stops a rename then.
  if (fs::file_size(file, ec) >= kMaxBytes && !ec) {
    // One older half is kept; the oldest events go.
    fs::rename(file, file + ".1", ec);
  }
  std::ofstream out(file, std::ios::app | std::ios::binary);
  // Indent -1 keeps the object on one line, which readInto relies on; the replace handler swaps
  // invalid UTF-8 for a substitute character where dump would otherwise throw.
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!out && !warned_) {
    warned_ = true;
    logWarning("analytics: cannot write " + file + "; events of this run are not kept");
  }
}

static const char* adTypeName(AdType t) {
  switch (t) {
    case AdType::Interstitial:
      return "interstitial";
    case AdType::RewardedVideo:
      return "rewardedVideo";
    case AdType::Banner:
      return "banner";
  }
  return "";
}

void EventLog::progressionEvent(ProgressionStatus status, const std::string& label) {
  nlohmann::ordered_json f;
  f["status"] = status == ProgressionStatus::Start ? "start" : "complete";
  f["label"] = label;
  append("progression", f);
}

void EventLog::adEvent(AdAction, AdType type, const std::string& network,
                       const std::string& placement) {
  nlohmann::ordered_json f;
  f["action"] = "show";
  f["type"] = adTypeName(type);
  f["network"] = network;
  f["placement"] = placement;
  append("ad", f);
}

void EventLog::logEvent(const std::string& name) {
  nlohmann::ordered_json f;
  f["name"] = name;
  append("event", f);
}

void EventLog::logAdImpression() {
  append("adImpression");
}

void EventLog::addPlayTime(float seconds) {
  // Written this way round, the test also turns away NaN, which would spoil the sum for good.
  if (!(seconds > 0)) return;
  unwritten_ += seconds;
  if (unwritten_ >= kPlayLineEvery) flushPlayTime();
}

void EventLog::flushPlayTime() {
  int whole = static_cast<int>(unwritten_);
  if (whole <= 0) return;
  // The fraction is carried over: with 61.7 unwritten, 61 goes into the line and 0.7 stays.
  unwritten_ -= whole;
  nlohmann::ordered_json f;
  f["seconds"] = whole;
  append("play", f);
}

namespace {

struct Summary {
  int started = 0, completed = 0, saved = 0, interstitials = 0, videos = 0, damaged = 0;
  std::map<std::string, long long> secondsByDay;
};

void readInto(const std::string& file, Summary& s) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty()) continue;
    // With exceptions off, a broken line, such as one cut short, comes back as discarded and is
    // counted instead of ending the read.
    auto line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) {
      ++s.damaged;
      continue;
    }
    std::string kind = line.value("kind", "");
    if (kind == "progression") {
      std::string status = line.value("status", "");
      s.started += status == "start";
      s.completed += status == "complete";
    } else if (kind == "event") {
      s.saved += line.value("name", "") == "PictureSaved";
    } else if (kind == "ad") {
      std::string type = line.value("type", "");
      s.interstitials += type == "interstitial";
      s.videos += type == "rewardedVideo";
    } else if (kind == "play") {
      // The first ten characters of a time such as 2026-12-25T09:30:00+0100 are the local day,
      // 2026-12-25.
      std::string day = line.value("time", "").substr(0, 10);
      if (line.contains("seconds") && line["seconds"].is_number_integer()) {
        s.secondsByDay[day] += line["seconds"].get<long long>();
      }
    }
  }
}

std::string duration(long long seconds) {
  // Rounds to the nearest minute: 29 seconds is under a minute, 30 gives 1 min, and 5400 gives 1 h
  // 30 min.
  long long minutes = (seconds + 30) / 60;
  if (minutes < 1) return "under a minute";
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

void printEventSummary(const std::string& folder, std::ostream& out) {
  std::string file = (fs::path(folder) / EventLog::kFileName).string();
  Summary s;
  std::error_code ec;
  bool any = false;
  for (const std::string& f : {file + ".1", file}) {
    if (fs::exists(f, ec)) {
      any = true;
      readInto(f, s);
    }
  }
  out << "Pindora: what was played on this computer\n";
  if (!any) {
    out << "  Nothing yet: " << file << " does not exist.\n";
    return;
  }
  out << "  Pictures started:    " << s.started << "\n"
      << "  Pictures finished:   " << s.completed << "\n"
      << "  Pictures saved:      " << s.saved << "\n"
      << "  Breaks (house ads):  " << s.interstitials + s.videos << " (" << s.interstitials
      << " between screens, " << s.videos << " before saving)\n"
      << "  Play time per day:\n";
  if (s.secondsByDay.empty()) out << "    none recorded yet\n";
  // The map sorts days as text, which for year-month-day is also the order of time.
  for (auto& [day, seconds] : s.secondsByDay)
    out << "    " << day << "  " << duration(seconds) << "\n";
  if (s.damaged > 0) out << "  (" << s.damaged << " damaged lines skipped)\n";
  out << "  From " << file << "\n";
}

}  // namespace pindora
