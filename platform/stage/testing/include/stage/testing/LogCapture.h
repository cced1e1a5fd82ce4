#pragma once
// Collects the engine's log lines while it lives, for tests to inspect.

#include "stage/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace stage::testing {

class LogCapture {
public:
    // echo: also write the lines to stderr (off by default to keep test output readable).
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines as logged; tagged lines read "D/<tag>: <line>".
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    std::size_t count(const std::string& text) const;
    // Index of the first line equal to `line` at or after `from`, or -1.
    long indexOf(const std::string& line, std::size_t from = 0) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    LogSink _previous;
};

} // namespace stage::testing
