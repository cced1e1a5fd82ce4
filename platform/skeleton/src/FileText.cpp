/*
 * Resolves paths and reads whole text files through the engine's FileUtils, reporting a missing
 * file through a return value and an error text.
 */
#include "FileText.h"

#include "stage/io/FileUtils.h"

namespace skeleton::detail {

std::string fullPath(const std::string& path) {
    if (path.empty()) return path;
    std::string full = stage::FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

bool readFileText(const std::string& path, std::string& out, std::string& error) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    out.clear();
    if (path.empty() || !files->isFileExist(path)) {
        error = "file not found";
        return false;
    }
    out = files->getStringFromFile(path);
    return true;
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so a file name can be appended directly: "ui/hero.atlas" gives "ui/", and
    // "hero.atlas" gives an empty string.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace skeleton::detail
