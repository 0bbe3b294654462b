#pragma once
// Plain English diagnostic lines on stderr, one per call, with a level.

#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace pindora {

enum class LogLevel { Debug, Info, Warning, Error };

void logLine(LogLevel level, const std::string& text);
// Whether a line of this level would go anywhere.
bool logEnabled(LogLevel level);

namespace detail {
inline void appendLogPart(std::string& line, std::string_view part) {
  line += part;
}
// Numbers in their shortest exact form: 2.5, not 2.500000.
template <class N>
requires std::is_arithmetic_v<N>
void appendLogPart(std::string& line, N n) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  line.append(buf, end);
}
// The parts are joined only when the level is on, so a line that is dropped
// costs no formatting.
template <class... Parts>
void logParts(LogLevel level, const Parts&... parts) {
  if (!logEnabled(level)) return;
  std::string line;
  (appendLogPart(line, parts), ...);
  logLine(level, line);
}
}  // namespace detail

template <class... Parts>
void logDebug(const Parts&... parts) {
  detail::logParts(LogLevel::Debug, parts...);
}
template <class... Parts>
void logInfo(const Parts&... parts) {
  detail::logParts(LogLevel::Info, parts...);
}
template <class... Parts>
void logWarning(const Parts&... parts) {
  detail::logParts(LogLevel::Warning, parts...);
}
template <class... Parts>
void logError(const Parts&... parts) {
  detail::logParts(LogLevel::Error, parts...);
}

// Lines below this level are dropped (default Info; PINDORA_LOG=debug lowers it).
void setLogLevel(LogLevel level);
// Replaces stderr as the sink, for tests; an empty function restores stderr.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);
// A value that must never reach the log (an application key) is shown as this.
std::string redacted(const std::string& secret);

}  // namespace pindora
