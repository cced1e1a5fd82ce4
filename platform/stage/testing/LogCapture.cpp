/*
 * Collects the engine's log lines in memory for as long as the object lives, so tests can search
 * them. The sink may be called from other threads, so each access to the lines takes the mutex.
 */
#include "stage/testing/LogCapture.h"

#include <algorithm>

namespace stage::testing {

LogCapture::LogCapture(bool echo) {
    _previous = setLogSink([this](LogLevel, const std::string& tag, const std::string& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Tagged lines get the same "D/" prefix whatever their level, so a search for a whole line
        // must include it.
        _lines.push_back(tag.empty() ? line : "D/" + tag + ": " + line);
    });
    setLogEcho(echo);
}

LogCapture::~LogCapture() {
    // The sink points to this object and must be gone before the lines are. Nested captures have
    // to end in reverse order for the right sink to come back.
    setLogSink(std::move(_previous));
    setLogEcho(true);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

// Leaves locking to count; the mutex is not recursive, so taking it here too would deadlock.
bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

std::size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<std::size_t>(std::count_if(_lines.begin(), _lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

// Compares whole lines, unlike count, which looks for a part. To check an order, pass the last
// index found plus 1 as from.
long LogCapture::indexOf(const std::string& line, std::size_t from) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (std::size_t i = from; i < _lines.size(); ++i)
        if (_lines[i] == line) return static_cast<long>(i);
    return -1;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

} // namespace stage::testing
