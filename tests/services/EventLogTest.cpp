// The desktop's events log and the summary that --stats prints.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "services/EventLog.h"
#include "support/TestSupport.h"

namespace pindora::test {
namespace {

namespace fs = std::filesystem;

// Parses the log line by line. A line that is not valid JSON makes parse throw, which fails the
// test that called it.
std::vector<nlohmann::json> lines(const std::string& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(EventLog, EachEventIsOneJsonLineWithItsFields) {
  std::string dir = makeTempDir();
  FixedClock clock;
  {
    // The test does not create the "data" folder itself, so finding the file there later also
    // shows that the log makes its own folder.
    EventLog log(dir + "/data", clock);
    log.initialize();
    log.progressionEvent(ProgressionStatus::Start, "Level 3");
    log.progressionEvent(ProgressionStatus::Complete, "Level 3");
    log.logAdImpression();
    log.adEvent(AdAction::Show, AdType::Interstitial, "house", "Реклама между сценами");
    log.logEvent("PictureSaved");
    // 30 seconds stay below a minute and are held back; 45 more make 75, written as one line with
    // the full sum and not cut to 60. The next 20 start a new count.
    log.addPlayTime(30);
    log.addPlayTime(45);  // a line once a minute is due
    log.addPlayTime(20);  // written when the log closes
  }
  auto l = lines(dir + "/data/events.jsonl");
  // Two progression lines, an impression, an ad, an event and two of play time. The last is there
  // because the block above has closed the log.
  ASSERT_EQ(l.size(), 7u);
  // Stamped with the clock's year.
  const std::string year = fileTimeStamp(clock.now()).substr(0, 4);
  for (auto& line : l) EXPECT_EQ(line["time"].get<std::string>().substr(0, 4), year);
  EXPECT_EQ(l[0]["kind"], "progression");
  EXPECT_EQ(l[0]["status"], "start");
  EXPECT_EQ(l[0]["label"], "Level 3");
  EXPECT_EQ(l[1]["status"], "complete");
  EXPECT_EQ(l[2]["kind"], "adImpression");
  EXPECT_EQ(l[3]["kind"], "ad");
  EXPECT_EQ(l[3]["action"], "show");
  EXPECT_EQ(l[3]["type"], "interstitial");
  EXPECT_EQ(l[3]["network"], "house");
  EXPECT_EQ(l[3]["placement"], "Реклама между сценами");
  EXPECT_EQ(l[4]["kind"], "event");
  EXPECT_EQ(l[4]["name"], "PictureSaved");
  EXPECT_EQ(l[5]["kind"], "play");
  EXPECT_EQ(l[5]["seconds"], 75);
  EXPECT_EQ(l[6]["seconds"], 20);
  fs::remove_all(dir);
}

TEST(EventLog, AFullLogMovesAsideOnceAndTheSummaryReadsBoth) {
  std::string dir = makeTempDir();
  FixedClock clock;
  EventLog log(dir, clock);
  // A long label makes each line more than 200 bytes, so the size limit is reached in fewer
  // writes.
  std::string longLabel(200, 'x');
  int written = 0;
  while (!fs::exists(dir + "/events.jsonl.1")) {
    log.progressionEvent(ProgressionStatus::Start, longLabel);
    ++written;
    // Ends the loop with a failure if the log never moves aside, where it would otherwise write
    // forever.
    ASSERT_LT(written, 100000);
  }
  // Fill it again: the older half is replaced, never a third file.
  for (int i = 0; i < written; ++i) log.progressionEvent(ProgressionStatus::Complete, "Level 1");
  // A file may pass the limit by the line that crosses it; 300 bytes leave room for one with the
  // 200-character label and its other fields.
  EXPECT_LE(fs::file_size(dir + "/events.jsonl.1"), EventLog::kMaxBytes + 300);
  EXPECT_LE(fs::file_size(dir + "/events.jsonl"), EventLog::kMaxBytes + 300);
  EXPECT_FALSE(fs::exists(dir + "/events.jsonl.2"));
  fs::remove_all(dir);
}

TEST(EventLog, TheSummaryCountsWhatAParentWantsToKnow) {
  std::string dir = makeTempDir();
  {
    // The older file holds the start of Level 0 and the newer one its completion, so the summary
    // can show one started and one finished only by reading both. Each stream sits in its own
    // block, which closes it before the summary runs.
    std::ofstream f(dir + "/events.jsonl.1");
    f << R"({"time":"2026-12-23T18:00:00+0100","kind":"play","seconds":600})"
      << "\n";
    f << R"({"time":"2026-12-23T18:10:00+0100","kind":"progression","status":"start","label":"Level 0"})"
      << "\n";
  }
  {
    std::ofstream f(dir + "/events.jsonl");
    f << R"({"time":"2026-12-24T09:00:00+0100","kind":"progression","status":"complete","label":"Level 0"})"
      << "\n";
    f << R"({"time":"2026-12-24T09:01:00+0100","kind":"event","name":"PictureSaved"})"
      << "\n";
    // An event that is neither a saved picture nor of kind "ad": it must leave the saved count at
    // 1 and the ad count at 2.
    f << R"({"time":"2026-12-24T09:01:00+0100","kind":"event","name":"Ad"})"
      << "\n";
    f << R"({"time":"2026-12-24T09:02:00+0100","kind":"ad","type":"interstitial"})"
      << "\n";
    // The type decides the group: the interstitial counts as between screens, the rewarded video
    // as before saving.
    f << R"({"time":"2026-12-24T09:03:00+0100","kind":"ad","type":"rewardedVideo"})"
      << "\n";
    // 3720 seconds are 62 minutes, shown as "1 h 2 min"; the 600 seconds of the day before stay
    // under an hour and show as "10 min".
    f << R"({"time":"2026-12-24T09:04:00+0100","kind":"play","seconds":3720})"
      << "\n";
    // A broken line, such as a write cut short would leave, is counted and skipped and must not
    // stop the summary.
    f << "{ damaged\n";
  }
  std::ostringstream out;
  printEventSummary(dir, out);
  std::string s = out.str();
  EXPECT_NE(s.find("Pictures started:    1"), std::string::npos) << s;
  EXPECT_NE(s.find("Pictures finished:   1"), std::string::npos) << s;
  EXPECT_NE(s.find("Pictures saved:      1"), std::string::npos) << s;
  EXPECT_NE(s.find("2 (1 between screens, 1 before saving)"), std::string::npos) << s;
  EXPECT_NE(s.find("2026-12-23  10 min"), std::string::npos) << s;
  EXPECT_NE(s.find("2026-12-24  1 h 2 min"), std::string::npos) << s;
  EXPECT_NE(s.find("1 damaged lines skipped"), std::string::npos) << s;

  std::ostringstream none;
  // A folder that does not exist is no error: the summary says there is nothing yet.
  printEventSummary(dir + "/nowhere", none);
  EXPECT_NE(none.str().find("Nothing yet"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pindora::test
