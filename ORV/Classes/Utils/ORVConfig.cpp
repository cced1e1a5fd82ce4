/*
 * Answers settings from two stores, the overrides and the parsed property list, both guarded by
 * configMutex. The list is loaded at the first read that needs it.
 */
#include "Utils/ORVConfig.h"

#include "stage/io/FileUtils.h"

#include <map>
#include <mutex>
#include <optional>

namespace {
std::mutex configMutex;
std::map<std::string, std::string> overrides;
std::optional<stage::ValueMap> fileValues;

// The caller must hold configMutex. A missing file is stored as an empty map, so it is not
// searched for again until reload.
const stage::ValueMap& loadedValues() {
    if (!fileValues) {
        auto* files = stage::FileUtils::getInstance();
        std::string path = files->fullPathForFilename("ORVConfig.plist");
        fileValues = path.empty() ? stage::ValueMap() : files->getValueMapFromFile(path);
    }
    return *fileValues;
}
} // namespace

std::string ORVConfig::getString(const std::string& key, const std::string& fallback) {
    std::lock_guard<std::mutex> lock(configMutex);
    if (auto it = overrides.find(key); it != overrides.end()) return it->second;
    const stage::ValueMap& values = loadedValues();
    auto it = values.find(key);
    // A number in the file gives the fallback, not its text.
    if (it == values.end() || it->second.getType() != stage::Value::Type::STRING) return fallback;
    return it->second.asString();
}

void ORVConfig::setOverride(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(configMutex);
    if (value.empty())
        overrides.erase(key);
    else
        overrides[key] = value;
}

void ORVConfig::clearOverrides() {
    std::lock_guard<std::mutex> lock(configMutex);
    overrides.clear();
}

void ORVConfig::reload() {
    std::lock_guard<std::mutex> lock(configMutex);
    // Overrides are kept; only the file's values are dropped.
    fileValues.reset();
}
