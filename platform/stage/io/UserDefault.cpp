/*
 * Keeps settings as a map of strings mirrored in an XML file. The typed getters and setters
 * convert to and from text around that map. The file is loaded on the first access, and a change
 * builds a new map, writes it out whole and replaces the one in memory only if the write
 * succeeded. Methods ending in Locked expect the caller to hold _mutex, which the public methods
 * take once per call.
 */
#include "stage/io/UserDefault.h"

#include "stage/base/Log.h"
#include "stage/base/Utf8.h"
#include "stage/io/FileUtils.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <pugixml.hpp>
#include <sstream>

namespace stage {

namespace {

UserDefault* instance = nullptr;
// Guards only the creation and deletion of the instance; the settings have their own mutex. A
// pointer obtained earlier dangles after destroyInstance.
std::mutex instanceMutex;

const char* const kRootName = "userDefaultRoot";
const char* const kEntryName = "entry";

// Text that XML carries as it is: valid UTF-8 without control characters other than tab and
// line breaks. Anything else (raw bytes, NUL) is stored as hex so every key and value round-trips.
bool isPlainText(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return isValidUtf8(s);
}

// Two digits per byte, high half first: "A" followed by a zero byte becomes "4100".
std::string toHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

bool fromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // The end check catches a pair such as "4g", where parsing succeeds but stops after one
        // digit. On failure the output may hold the bytes decoded so far.
        if (ec != std::errc() || end != hex.data() + i + 2) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

// The attribute name records the form used: "key" for plain text, "keyHex" for hex. Key and value
// choose independently, so one entry can mix both.
void setText(pugi::xml_node entry, const char* name, const std::string& text) {
    if (isPlainText(text))
        entry.append_attribute(name).set_value(text.c_str());
    else
        entry.append_attribute((std::string(name) + "Hex").c_str()).set_value(toHex(text).c_str());
}

// The plain attribute wins if both are present. False means that neither exists or the hex is
// malformed, and loadLocked then skips the entry.
bool getText(pugi::xml_node entry, const char* name, std::string& text) {
    if (pugi::xml_attribute plain = entry.attribute(name)) {
        text = plain.value();
        return true;
    }
    pugi::xml_attribute hex = entry.attribute((std::string(name) + "Hex").c_str());
    return hex && fromHex(hex.value(), text);
}

// The whole text must be consumed: "12" passes, while "12abc", " 12" and an empty text fail. Read
// as an int, "1.5" fails at the point.
template <class T> bool parseWhole(const std::string& text, T& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && stop == end && !text.empty();
}

// Callers pass 9 digits for float and 17 for double, enough for the exact value to come back. The
// double 0.1 is written as 0.10000000000000001.
std::string formatReal(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    // The C locale's point is what from_chars reads back; guard against another locale's comma.
    for (char& c : buffer)
        if (c == ',') c = '.';
    return buffer;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = new UserDefault();
    return instance;
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    delete instance;
    instance = nullptr;
}

const std::string& UserDefault::filePathLocked() {
    // The default location is worked out on first use. Setting an empty path brings it back.
    if (_filePath.empty()) _filePath = FileUtils::getInstance()->getWritablePath() + "UserDefault.xml";
    return _filePath;
}

void UserDefault::setFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // A relative path is fixed now, so reads and writes never look through the search paths.
    _filePath = path.empty() || ec ? path : absolute.string();
    // The next access loads from the new path. Dropping the map loses no stored setting, because
    // it changes only by loading or after a successful write.
    _loaded = false;
    _values.clear();
}

std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    return filePathLocked();
}

void UserDefault::loadLocked() {
    if (_loaded) return;
    // Set before the work starts, so a missing or unreadable file is dealt with once and not again
    // on every access.
    _loaded = true;
    _values.clear();
    const std::string path = filePathLocked();
    FileUtils* files = FileUtils::getInstance();
    // Left by a process killed during a write; the settings file itself is whole.
    files->removeStaleTemporaryFiles(path);
    if (!files->isFileExist(path)) {
        log("UserDefault: no settings at %s yet", path.c_str());
        return;
    }
    const Data data = files->getDataFromFile(path);
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(data.getBytes(), data.getSize(), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node root = doc.child(kRootName);
    // Both conditions matter: a failed parse can still leave a partial tree, and well-formed XML
    // may have a different root element.
    if (!result || !root) {
        // Keep the unreadable file aside rather than overwrite it with the next set.
        const std::string aside = path + ".corrupt";
        log("UserDefault: %s does not parse (%s); starting empty, the file is kept as %s", path.c_str(),
            result ? "no settings root" : result.description(), aside.c_str());
        files->renameFile(path, aside);
        return;
    }
    for (pugi::xml_node entry : root.children(kEntryName)) {
        std::string key, value;
        // An entry needs both a readable key and a readable value. If a key occurs twice, the
        // later entry wins.
        if (getText(entry, "key", key) && getText(entry, "value", value)) _values[key] = value;
    }
}

// Returns a copy, so the result outlives later changes to the map. An empty optional means the key
// is absent, which differs from a stored empty string.
std::optional<std::string> UserDefault::findLocked(const std::string& key) {
    loadLocked();
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

// Writes the map it is given and not _values, so a change can be tried on disk before memory
// follows.
bool UserDefault::writeLocked(const std::map<std::string, std::string>& values) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    for (const auto& [key, value] : values) {
        pugi::xml_node entry = root.append_child(kEntryName);
        setText(entry, "key", key);
        setText(entry, "value", value);
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);

    const std::string& path = filePathLocked();
    FileUtils* files = FileUtils::getInstance();
    const std::size_t slash = path.rfind('/');
    // For "/data/app/UserDefault.xml" this creates "/data/app". A bare file name or a file
    // directly under "/" needs no directory.
    if (slash != std::string::npos && slash > 0 && !files->createDirectory(path.substr(0, slash)))
        return false;
    return files->writeStringToFile(out.str(), path);
}

// A missing value means deletion. Deleting an absent key succeeds without writing the file.
bool UserDefault::storeLocked(const std::string& key, std::optional<std::string> value) {
    loadLocked();
    std::map<std::string, std::string> next = _values;
    if (value)
        next[key] = std::move(*value);
    else if (next.erase(key) == 0)
        return true;
    return storeAllLocked(std::move(next), "\"" + key + "\"");
}

bool UserDefault::storeAllLocked(std::map<std::string, std::string> next, const std::string& what) {
    if (!writeLocked(next)) {
        log("UserDefault: could not store %s; the previous values stay", what.c_str());
        return false;
    }
    _values = std::move(next);
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto text = findLocked(key);
    if (!text) return defaultValue;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    // Text that is neither form, such as "yes", counts as unset.
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto text = findLocked(key);
    if (!text) return defaultValue;
    int value = 0;
    if (parseWhole(*text, value)) return value;
    // A real stored under the key reads as its integer part when that fits.
    double real = 0.0;
    // "2.9" fails as an int, parses as a double and is cut to 2, and "-2.9" to -2. The range check
    // precedes the cast because converting an out-of-range real to int is undefined.
    if (parseWhole(*text, real) && std::isfinite(real) && real >= std::numeric_limits<int>::min() &&
        real <= std::numeric_limits<int>::max())
        return static_cast<int>(real);
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    // Takes no lock itself: getDoubleForKey does, and a std::mutex must not be locked twice by one
    // thread. The setters that forward to setStringForKey rely on the same rule.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto text = findLocked(key);
    double value = 0.0;
    return text && parseWhole(*text, value) ? value : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(_mutex);
    return findLocked(key).value_or(defaultValue);
}

bool UserDefault::setBoolForKey(const std::string& key, bool value) {
    return setStringForKey(key, value ? "true" : "false");
}

bool UserDefault::setIntegerForKey(const std::string& key, int value) {
    return setStringForKey(key, std::to_string(value));
}

bool UserDefault::setFloatForKey(const std::string& key, float value) {
    return setStringForKey(key, formatReal(value, 9));
}

bool UserDefault::setDoubleForKey(const std::string& key, double value) {
    return setStringForKey(key, formatReal(value, 17));
}

bool UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    return storeLocked(key, value);
}

// All values go out in one write, so either every one is stored or none is. A repeated key keeps
// its last value.
bool UserDefault::setIntegersForKeys(const std::vector<std::pair<std::string, int>>& values) {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
    std::map<std::string, std::string> next = _values;
    std::string what;
    for (const auto& [key, value] : values) {
        next[key] = std::to_string(value);
        what += (what.empty() ? "\"" : ", \"") + key + "\"";
    }
    return storeAllLocked(std::move(next), what);
}

bool UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    return storeLocked(key, std::nullopt);
}

} // namespace stage
