#pragma once
// Finds resources through the search paths and reads and writes files (atomically) for the engine.

#include "stage/base/Data.h"
#include "stage/base/Value.h"
#include "stage/io/PropertyList.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class FileUtils {
public:
    // The prefix of the platform's packaged assets; it names the default resource root.
    static constexpr const char* ASSET_PREFIX = "file:///android_asset";

    static FileUtils* getInstance();
    // Drops the instance (tests start from a fresh one).
    static void destroyInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // The book's folder (made absolute); searched before every added search path. Ends with "/".
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Relative entries lie under the default root, absolute ones are used as they are,
    // "" is the default root itself. The entries are kept exactly as given.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // Folders tried, in order, under each search path before the search path itself.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // The first existing file for the name, or "" when there is none. Found paths are cached.
    std::string fullPathForFilename(const std::string& filename) const;
    void purgeCachedEntries();

    bool isAbsolutePath(const std::string& path) const;
    // Relative names are looked up through the search paths.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    // Creates the folder and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& dirPath);
    // Removes the folder and everything in it (symbolic links are removed, not followed).
    bool removeDirectory(const std::string& dirPath);
    bool removeFile(const std::string& filePath);
    bool renameFile(const std::string& oldPath, const std::string& newPath);
    // Size in bytes, or -1 when the file does not exist.
    std::int64_t getFileSize(const std::string& filename) const;

    // Contents of a file found through the search paths; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;

    // Writes a unique temporary file beside the target, syncs it and renames it over the target,
    // so the target holds either its old or its new contents, never a part. False on any failure.
    bool writeStringToFile(const std::string& text, const std::string& fullPath);
    bool writeDataToFile(const Data& data, const std::string& fullPath);
    bool writeBytesToFile(const void* bytes, std::size_t size, const std::string& fullPath);
    // Removes the temporary files that writes of this file left when the process was killed.
    void removeStaleTemporaryFiles(const std::string& fullPath);
    // The same for every file in the folder and the folders below it (links are not followed).
    // Only for a start, when no write of this process runs; returns how many were removed.
    int removeStaleTemporaryFilesIn(const std::string& folder);
    // Whether a file name is that of a write's temporary file: ".<name>.tmp-XXXXXX".
    static bool isTemporaryFileName(const std::string& name);

    // The folder for files the program writes. Always ends with "/".
    // Default: $XDG_DATA_HOME/orv-book/, else ~/.local/share/orv-book/.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath,
                             PropertyList::Format format = PropertyList::Format::Xml);
    bool writeValueVectorToFile(const ValueVector& array, const std::string& fullPath,
                                PropertyList::Format format = PropertyList::Format::Xml);

private:
    FileUtils();
    ~FileUtils() = default;

    // Rewrites the asset prefix to the default root; other paths are returned unchanged.
    std::string mapAssetPrefix(const std::string& path) const;
    // A relative name is resolved through the search paths; an absolute one is returned as it is.
    std::string resolve(const std::string& filename) const;
    // Every path tried for a relative name, in search order.
    std::vector<std::string> candidatesFor(const std::string& name, std::uint64_t* generation) const;
    void changed();

    mutable std::mutex _mutex;
    std::string _defaultRoot;
    mutable std::string _writablePath;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _resolutionsOrder;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    std::uint64_t _generation = 0;
};

} // namespace stage
