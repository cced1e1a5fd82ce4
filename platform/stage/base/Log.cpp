/*
 * Formats printf-style messages and passes them to an optional sink, to stderr, or to both. Each
 * log function builds its line with vformat before emit takes the mutex that guards the shared
 * sink and echo flag. Both live in function-local statics, so they are ready even when another
 * file logs during static initialisation.
 */
#include "stage/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace stage {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkRef() {
    static LogSink sink;
    return sink;
}
bool& echoRef() {
    static bool echo = true;
    return echo;
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays valid for
    // the second pass.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator: 511 characters fit in small, while 512 need a second buffer of
    // 513 bytes.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

void emit(LogLevel level, const std::string& tag, std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    std::lock_guard<std::mutex> lock(logMutex());
    const LogSink& sink = sinkRef();
    // The sink runs with the mutex held, so it must not log or replace the sink itself.
    if (sink) sink(level, tag, line);
    // With no sink installed, stderr gets the line even when echo is off.
    if (!sink || echoRef()) {
        if (tag.empty())
            std::fprintf(stderr, "%s\n", line.c_str());
        else
            std::fprintf(stderr, "D/%s: %s\n", tag.c_str(), line.c_str());
    }
}
} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    emit(LogLevel::Info, std::string(), std::move(line));
}

void logTag(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    emit(LogLevel::Debug, tag ? tag : "", std::move(line));
}

void logAssert(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    emit(LogLevel::Assert, std::string(), "Assert failed: " + line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(sinkRef());
    sinkRef() = std::move(sink);
    return previous;
}

void setLogEcho(bool echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    echoRef() = echo;
}

} // namespace stage
