#pragma once
// Settings the program is deployed with rather than built with (the site root of the downloads,
// access keys): "ORVConfig.plist" beside the book, overridable per run.

#include <string>

class ORVConfig {
public:
    // The per-run override if one is set, else the value in "ORVConfig.plist", else fallback.
    static std::string getString(const std::string& key, const std::string& fallback = "");
    // A per-run override (the program's command line, tests). An empty value removes it.
    static void setOverride(const std::string& key, const std::string& value);
    static void clearOverrides();
    // Forget the file's values so the next read loads it again.
    static void reload();
};
