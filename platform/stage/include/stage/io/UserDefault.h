#pragma once
// Stored settings: typed values by key in one XML file, rewritten atomically on every change.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stage {

// Every set writes the whole file (temporary file, sync, rename, sync of the folder) before it
// returns, so a value whose set returned true survives a crash, and the file always parses.
// A set that cannot be written returns false and leaves the stored value as it was.
class UserDefault {
public:
    static UserDefault* getInstance();
    // Drops the instance; the next getInstance() reads the file again (as after a restart).
    static void destroyInstance();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // A missing key, or a stored text that is not of the asked type, gives the default.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    // Stores every pair in one write: after a crash either all of them or none are on disk.
    bool setIntegersForKeys(const std::vector<std::pair<std::string, int>>& values);
    bool deleteValueForKey(const std::string& key);
    // Nothing to do: every set is already on disk.
    void flush() {}

    // Default: the writable path + "UserDefault.xml". Setting a path reads that file next.
    void setFilePath(const std::string& path);
    std::string getFilePath();

private:
    UserDefault() = default;
    ~UserDefault() = default;

    void loadLocked();
    std::optional<std::string> findLocked(const std::string& key);
    bool storeLocked(const std::string& key, std::optional<std::string> value);
    bool storeAllLocked(std::map<std::string, std::string> next, const std::string& what);
    bool writeLocked(const std::map<std::string, std::string>& values);
    const std::string& filePathLocked();

    std::mutex _mutex;
    std::string _filePath;
    bool _loaded = false;
    std::map<std::string, std::string> _values;
};

} // namespace stage
