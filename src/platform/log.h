#pragma once
// Plain English diagnostic lines on stderr, one per call, with a level.

#include <functional>
#include <string>

namespace pindora {

enum class LogLevel { Debug, Info, Warning, Error };

void logLine(LogLevel level, const std::string& text);
inline void logDebug(const std::string& t) {
  logLine(LogLevel::Debug, t);
}
inline void logInfo(const std::string& t) {
  logLine(LogLevel::Info, t);
}
inline void logWarning(const std::string& t) {
  logLine(LogLevel::Warning, t);
}
inline void logError(const std::string& t) {
  logLine(LogLevel::Error, t);
}

// Lines below this level are dropped (default Info; PINDORA_LOG=debug lowers it).
void setLogLevel(LogLevel level);
// Replaces stderr as the sink, for tests; an empty function restores stderr.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);
// A value that must never reach the log (an application key) is shown as this.
std::string redacted(const std::string& secret);

}  // namespace pindora
