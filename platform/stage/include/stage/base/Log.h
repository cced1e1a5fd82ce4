#pragma once
// The engine's plain-text log: printf-style, one line per call, with a capture hook for tests.

#include <functional>
#include <string>

namespace stage {

enum class LogLevel { Info, Debug, Assert };

// Receives every line (without its trailing newline). Tag is empty for plain log lines.
using LogSink = std::function<void(LogLevel level, const std::string& tag, const std::string& line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A tagged debug line, as the platform's system log writes it ("D/main: ...").
void logTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An assertion-style message: logged, never aborts.
void logAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink that sees every line; returns the previous one. A null sink restores stderr.
LogSink setLogSink(LogSink sink);
// Whether lines are also written to stderr while a sink is installed (default true).
void setLogEcho(bool echo);

} // namespace stage
