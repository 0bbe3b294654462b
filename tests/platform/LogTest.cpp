// The log: one plain line per call on stderr, a level that PINDORA_LOG sets,
// and secrets that never reach it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "platform/log.h"

namespace pindora {
namespace {

struct Line {
  LogLevel level;
  std::string text;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogSink([this](LogLevel level, const std::string& text) {
      lines_.push_back({level, text});
    });
  }
  void TearDown() override {
    setLogSink({});
    setLogLevel(LogLevel::Info);
  }
  std::vector<Line> lines_;
};

TEST_F(LogTest, LinesBelowTheLevelAreDropped) {
  setLogLevel(LogLevel::Warning);
  logDebug("d");
  logInfo("i");
  logWarning("w");
  logError("e");
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].level, LogLevel::Warning);
  EXPECT_EQ(lines_[0].text, "w");
  EXPECT_EQ(lines_[1].level, LogLevel::Error);

  lines_.clear();
  setLogLevel(LogLevel::Debug);
  logDebug("d");
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].level, LogLevel::Debug);
}

TEST_F(LogTest, PartsAreJoinedOnlyWhenTheLevelIsOn) {
  setLogLevel(LogLevel::Info);
  EXPECT_FALSE(logEnabled(LogLevel::Debug));
  EXPECT_TRUE(logEnabled(LogLevel::Info));
  logDebug("never ", 1);
  logInfo("slot ", 3, " of ", std::string("five"), ", size ", 2.5f);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "slot 3 of five, size 2.5");
}

TEST_F(LogTest, OneCallIsOneLineEvenWithLineBreaksInTheText) {
  setLogLevel(LogLevel::Info);
  logInfo("Video failed\npindora: error: forged");
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text.find('\n'), std::string::npos);
  EXPECT_NE(lines_[0].text.find("Video failed"), std::string::npos);
}

TEST(Redacted, ShowsNothingOfTheSecret) {
  const std::string a = "5f2a9c1e-7b3d-4e8f-a1b2-c3d4e5f6a7b8";
  const std::string b = "x";
  // The same text for every secret: nothing about it, not even its length.
  EXPECT_EQ(redacted(a), redacted(b));
  EXPECT_EQ(redacted(a).find("5f2a"), std::string::npos);
  EXPECT_FALSE(redacted(a).empty());
  EXPECT_NE(redacted(""), redacted(a));  // only whether a key was given shows
}

// The real stderr and PINDORA_LOG, in a fresh process each: the level is read
// from the environment once, at the first line.
class LogStderr : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each case: PINDORA_LOG (null: unset), then one debug, info, warning and
// error line, and what stderr shows.
TEST_F(LogStderr, TheEnvironmentSetsTheLevel) {
  const struct {
    const char* env;
    const char* shown;
  } cases[] = {
      {nullptr, "^pindora: info: i\npindora: warning: w\npindora: error: e\n$"},
      {"debug", "^pindora: debug: d\npindora: info: i\npindora: warning: w\npindora: error: e\n$"},
      {"ERROR", "^pindora: error: e\n$"},
      {"warn", "^pindora: warning: w\npindora: error: e\n$"},
      {"verbose",
       "^pindora: warning: PINDORA_LOG is \"verbose\"[^\n]*\npindora: info: i\n"
       "pindora: warning: w\npindora: error: e\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    EXPECT_EXIT(
        {
          if (c.env) {
            setenv("PINDORA_LOG", c.env, 1);
          } else {
            unsetenv("PINDORA_LOG");
          }
          logDebug("d");
          logInfo("i");
          logWarning("w");
          logError("e");
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.shown);
  }
}

}  // namespace
}  // namespace pindora
