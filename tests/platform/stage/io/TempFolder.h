/*
 * Ties test files and log capture to object lifetime. A TempFolder creates a uniquely named
 * directory and deletes it with its contents when destroyed, while a LogCapture replaces the log
 * sink and puts the previous one back at the end.
 */
#pragma once
// Test helpers: a fresh temporary folder per test, and capture of the engine's log.

#include "stage/base/Log.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace stage::test {

// Writes a file at a full path, creating its folders.
inline void writeFile(const std::string& fullPath, const std::string& contents) {
    const std::filesystem::path full = fullPath;
    std::filesystem::create_directories(full.parent_path());
    // Binary mode keeps line endings and zero bytes as given. The temporary stream closes at the
    // end of the statement, so the contents are flushed before the function returns.
    std::ofstream(full, std::ios::binary) << contents;
}

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp needs the six trailing X characters
        // and overwrites them in place, hence the writable string.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orv-stage-XXXXXX";
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        _path = pattern + "/";
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the same folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + relative; }

    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& contents) const {
        writeFile(_path + relative, contents);
        return _path + relative;
    }

    // Names of the entries directly inside a folder of this one, sorted.
    std::vector<std::string> list(const std::string& relative = "") const {
        std::vector<std::string> names;
        std::error_code ec;
        // With an error_code, a folder that cannot be opened gives an end iterator, so the result
        // is an empty list.
        for (const auto& entry : std::filesystem::directory_iterator(_path + relative, ec))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting makes results comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string _path;
};

class LogCapture {
public:
    LogCapture() {
        // The sink captures this object's address, so the object must stay in place until its
        // destructor has restored the previous sink.
        _previous = setLogSink([this](LogLevel, const std::string&, const std::string& line) {
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { setLogSink(std::move(_previous)); }

    // Returns a copy taken under the lock, so a caller can walk it while other threads log.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }
    // Counts matching lines, not occurrences: a line holding the text twice counts once.
    std::size_t countContaining(const std::string& text) const {
        std::lock_guard<std::mutex> lock(_mutex);
        return static_cast<std::size_t>(
            std::count_if(_lines.begin(), _lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    LogSink _previous;
};

} // namespace stage::test
