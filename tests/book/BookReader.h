#pragma once
// Reads the built demo book for the tests: files, property lists, the page lists and scene roots.

#include <plist/plist.h>

#include <string>
#include <vector>

namespace booktest {

// The generated resource root.
std::string bookDir();
std::string path(const std::string& relative);
bool exists(const std::string& relative);
std::string readFile(const std::string& fullPath);

// Owns a property list parsed from a file of the book; null root when missing or malformed.
class PlistFile {
public:
    explicit PlistFile(const std::string& relative);
    ~PlistFile();
    PlistFile(const PlistFile&) = delete;
    PlistFile& operator=(const PlistFile&) = delete;
    plist_t root() const { return root_; }

private:
    plist_t root_ = nullptr;
};

std::string plistString(plist_t node);
plist_t item(plist_t dict, const char* key);
uint32_t count(plist_t array);

struct Page {
    std::string device;
    std::string chapter;
    int page = 0;
    std::string scene; // relative scene path of the page
};

// Every page of the device's book description, in reading order.
std::vector<Page> pagesOf(const std::string& device);

struct SceneRoot {
    bool parsed = false;
    std::string cls;
    std::string custom;
};
SceneRoot sceneRoot(const std::string& relative);

} // namespace booktest
