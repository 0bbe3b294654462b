#include "platform/log.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace pindora {

namespace {

struct LogState {
  std::mutex mutex;
  // Unset until the first line or setLogLevel: PINDORA_LOG is read lazily so
  // that a test (or main) can set the variable before anything is logged.
  std::optional<LogLevel> level;
  std::function<void(LogLevel, const std::string&)> sink;
};

LogState& state() {
  // Never destroyed: lines logged from other static destructors stay safe.
  static LogState* s = new LogState;
  return *s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void writeStderr(LogLevel level, const std::string& text) {
  std::string line = "pindora: ";
  line += levelName(level);
  line += ": ";
  line += text;
  line += '\n';
  // One write per line, so lines from two threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Called with the mutex held.
LogLevel currentLevel(LogState& s) {
  if (s.level) return *s.level;
  s.level = LogLevel::Info;
  const char* env = std::getenv("PINDORA_LOG");
  if (env == nullptr || *env == '\0') return *s.level;
  static const struct {
    const char* name;
    LogLevel level;
  } names[] = {{"debug", LogLevel::Debug},
               {"info", LogLevel::Info},
               {"warning", LogLevel::Warning},
               {"warn", LogLevel::Warning},
               {"error", LogLevel::Error}};
  for (const auto& n : names) {
    if (strcasecmp(env, n.name) == 0) {
      s.level = n.level;
      return *s.level;
    }
  }
  std::string msg = "PINDORA_LOG is \"";
  msg += env;
  msg += "\", which is not one of debug, info, warning, error; logging at info";
  if (s.sink) {
    s.sink(LogLevel::Warning, msg);
  } else {
    writeStderr(LogLevel::Warning, msg);
  }
  return *s.level;
}

}  // namespace

void logLine(LogLevel level, const std::string& text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (level < currentLevel(s)) return;
  // One call is one line: a line break inside the text would forge a second one.
  std::string clean = text;
  for (char& c : clean) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  if (s.sink) {
    s.sink(level, clean);
  } else {
    writeStderr(level, clean);
  }
}

bool logEnabled(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return level >= currentLevel(s);
}

void setLogLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.level = level;
}

void setLogSink(std::function<void(LogLevel, const std::string&)> sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

std::string redacted(const std::string& secret) {
  // Not even the length: it narrows a guess. Only whether one was given.
  return secret.empty() ? "[empty]" : "[redacted]";
}

}  // namespace pindora
