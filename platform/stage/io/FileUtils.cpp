/*
 * Finds, reads, writes and removes files for the whole process through one shared object. A name
 * is first freed of its asset prefix; a relative one is then tried under the resource root and the
 * search paths, and a hit is cached until the paths change or an entry is purged. Reads go through
 * resolve(), while writes and removals take the path as mapped and do not search. Writes fill a
 * temporary file beside the target and rename it into place. One mutex guards the paths, the cache
 * and a generation counter, and is not held during the lookup's file system checks.
 */
#include "stage/io/FileUtils.h"

#include "stage/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stage {

namespace fs = std::filesystem;

namespace {

// The mutex guards this pointer, not the use of the object: getInstance() hands out a raw pointer,
// so destroyInstance() must wait until no thread still works with it.
FileUtils* instance = nullptr;
std::mutex instanceMutex;

// Joins two path parts with exactly one "/" between them.
std::string joinPath(const std::string& a, const std::string& b) {
    // An empty part adds no slash, so joining "" and "a" stays relative. "a/" and "/b" give "a/b",
    // as do "a" and "b".
    if (a.empty()) return b;
    if (b.empty()) return a;
    const bool slashA = a.back() == '/';
    const bool slashB = b.front() == '/';
    if (slashA && slashB) return a + b.substr(1);
    if (!slashA && !slashB) return a + "/" + b;
    return a + b;
}

// An empty path becomes "/", so callers handle empty input before they come here.
std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Relative paths are taken from the current folder, once, so later lookups cannot reinterpret them.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // On an error the path comes back as given, which may still be relative.
    return ec ? path : absolute.string();
}

bool isRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as one; a folder, a pipe or
    // a dangling link does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The link names the running program, so resources are found beside it whatever folder it was
// started from. The current folder and then "./" stand in when the link cannot be read.
std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return withTrailingSlash(exe.parent_path().string());
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("./") : withTrailingSlash(cwd.string());
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + "orv-book/";
    const char* home = std::getenv("HOME");
    // A relative HOME is dropped like a missing one; the user database is asked next, and /tmp is
    // the last resort.
    std::string homeDir = home && home[0] == '/' ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) homeDir = "/tmp";
    return withTrailingSlash(homeDir) + ".local/share/orv-book/";
}

// The part after the asset prefix ("" or "/..."), when the path starts with it.
bool stripAssetPrefix(const std::string& path, std::string& rest) {
    const std::size_t length = std::strlen(FileUtils::ASSET_PREFIX);
    if (path.compare(0, length, FileUtils::ASSET_PREFIX) != 0) return false;
    // The prefix must end the path or be followed by "/", so a longer first folder name that
    // merely begins with the same characters is not taken for it.
    if (path.size() > length && path[length] != '/') return false;
    rest = path.substr(length);
    return true;
}

// The folder a search entry names: under the root when relative, as it is when absolute.
std::string searchDirectory(const std::string& root, const std::string& entry) {
    // The rest is empty or starts with "/", and joinPath() copes with both: the bare prefix names
    // the root itself.
    if (std::string rest; stripAssetPrefix(entry, rest)) return joinPath(root, rest);
    if (!entry.empty() && entry.front() == '/') return entry;
    return joinPath(root, entry);
}

struct PathParts {
    std::string folder; // ends with "/"
    std::string base;
};

// "/d/a.txt" gives "/d/" and "a.txt"; "a.txt" gives "./" and "a.txt"; "/d/" leaves the base empty.
// Folder plus base always names the same file as the input.
PathParts splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"./", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Temporary files of a write sit beside the target as ".<name>.tmp-XXXXXX".
std::string temporaryPrefix(const std::string& base) {
    return "." + base + ".tmp-";
}

bool readWholeFile(const std::string& path, Data& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Checking the open descriptor rather than the path ensures that the file tested is the one
    // read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string buffer;
    // The size is just a hint for the buffer. The loop reads until the end of the file, so a file
    // that grows or shrinks meanwhile, or reports size 0, is still read as far as it goes.
    buffer.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            // EINTR matches none of the branches and simply reads again; other errors end the
            // loop, and the part already read is thrown away.
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (ok) out.copy(buffer.data(), buffer.size());
    return ok;
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        // One call may take fewer bytes than asked. With 100 bytes to write and 60 taken, the
        // pointer moves on by 60 and the loop goes round for the remaining 40.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress counts as failure; otherwise the loop could spin forever.
        if (n == 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A rename lives in the folder's own data, so the folder is synced too for the new name to survive
// a power loss. Nothing is returned: by then the write has already taken effect.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot sync a folder; the rename itself has happened either way.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        log("FileUtils: cannot sync folder %s: %s", folder.c_str(), std::strerror(errno));
    ::close(fd);
}

} // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = new FileUtils();
    return instance;
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    delete instance;
    instance = nullptr;
}

FileUtils::FileUtils() : _defaultRoot(executableFolder()) {}

// The caller must hold _mutex. Clearing drops the answers already cached; the new generation also
// stops a lookup that is running without the lock from storing an answer found under the old
// paths.
void FileUtils::changed() {
    _fullPathCache.clear();
    ++_generation;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    // The root is worked out before locking, so that no file system call runs under the mutex. An
    // empty path goes back to the program's folder.
    std::string root;
    if (path.empty()) {
        root = executableFolder();
    } else {
        root = withTrailingSlash(absolutePath(path));
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultRoot = root;
    changed();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _defaultRoot;
}

// Entries are kept as given and joined to the root at lookup time, so a relative entry follows a
// later change of root. Being at the front puts an entry before the other search paths, but still
// after the root.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (front)
        _searchPaths.insert(_searchPaths.begin(), path);
    else
        _searchPaths.push_back(path);
    changed();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths = paths;
    changed();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolutionsOrder = order;
    changed();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutionsOrder;
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    changed();
}

std::string FileUtils::mapAssetPrefix(const std::string& path) const {
    std::string rest;
    // Takes _mutex inside getDefaultResourceRootPath() when the prefix matches, so it must not be
    // called with the lock held: std::mutex cannot be locked twice by one thread.
    return stripAssetPrefix(path, rest) ? joinPath(getDefaultResourceRootPath(), rest) : path;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    // A path with the asset prefix counts as absolute because mapping changes it.
    return !path.empty() && (path.front() == '/' || mapAssetPrefix(path) != path);
}

// Lists the places to try, best first. With root "/r/", search path "s" and resolution folder
// "hd", the name "a.png" gives /r/hd/a.png, /r/a.png, /r/s/hd/a.png and /r/s/a.png.
std::vector<std::string> FileUtils::candidatesFor(const std::string& name, std::uint64_t* generation) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Read under the same lock as the lists, so the number belongs to exactly the paths used here.
    if (generation) *generation = _generation;
    std::vector<std::string> candidates;
    auto addDirectory = [&](const std::string& directory) {
        for (const std::string& folder : _resolutionsOrder)
            if (!folder.empty()) candidates.push_back(joinPath(joinPath(directory, folder), name));
        candidates.push_back(joinPath(directory, name));
    };
    addDirectory(_defaultRoot);
    for (const std::string& entry : _searchPaths)
        addDirectory(searchDirectory(_defaultRoot, entry));
    return candidates;
}

// Returns the first candidate that is a regular file, or an empty string. Misses are not cached,
// so a file created later is found without a purge. Cached hits are returned without looking at
// the disk, which is why removing and renaming purge the cache.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    const std::string mapped = mapAssetPrefix(filename);
    if (mapped.front() == '/') return isRegularFile(mapped) ? mapped : std::string();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (auto it = _fullPathCache.find(filename); it != _fullPathCache.end()) return it->second;
    }
    // File system checks run without the lock so worker threads do not wait on each other.
    std::uint64_t generation = 0;
    // candidatesFor() returns a copy, so the loop is unaffected when another thread changes the
    // search paths.
    for (std::string& candidate : candidatesFor(filename, &generation)) {
        if (!isRegularFile(candidate)) continue;
        std::lock_guard<std::mutex> lock(_mutex);
        // Paths changed while we looked: the answer is stale, so return it without keeping it.
        if (generation == _generation) _fullPathCache.emplace(filename, candidate);
        return candidate;
    }
    return std::string();
}

std::string FileUtils::resolve(const std::string& filename) const {
    const std::string mapped = mapAssetPrefix(filename);
    // Absolute paths are passed on without a check that they exist, so callers must test the file
    // themselves; an empty result means that a relative name was not found.
    if (!mapped.empty() && mapped.front() == '/') return mapped;
    return fullPathForFilename(filename);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    const std::string path = resolve(filename);
    // Needed for relative names too: a cached path may name a file that has since been deleted by
    // other means.
    return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    const std::string mapped = mapAssetPrefix(dirPath);
    if (mapped.front() == '/') return isDirectory(mapped);
    // Folders are looked up afresh on each call; the path cache holds regular files.
    for (const std::string& candidate : candidatesFor(dirPath, nullptr))
        if (isDirectory(candidate)) return true;
    return false;
}

bool FileUtils::createDirectory(const std::string& dirPath) {
    if (dirPath.empty()) return false;
    // A relative path is created under the process's current folder, not under the root or a
    // search path.
    const std::string path = mapAssetPrefix(dirPath);
    std::error_code ec;
    fs::create_directories(path, ec);
    // The outcome is judged by what is on disk, since create_directories() also reports false for
    // a folder that already existed.
    if (isDirectory(path)) return true;
    log("FileUtils: cannot create folder %s: %s", path.c_str(), ec ? ec.message().c_str() : "not a folder");
    return false;
}

bool FileUtils::removeDirectory(const std::string& dirPath) {
    if (dirPath.empty()) return false;
    const std::string path = mapAssetPrefix(dirPath);
    struct stat st {};
    // lstat does not follow a final symbolic link, so a link to a folder is refused instead of
    // having its target emptied.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    // Purged even after an error, because some of the files may already be gone.
    purgeCachedEntries();
    if (ec) log("FileUtils: cannot remove folder %s: %s", path.c_str(), ec.message().c_str());
    return !ec;
}

bool FileUtils::removeFile(const std::string& filePath) {
    if (filePath.empty()) return false;
    const std::string path = mapAssetPrefix(filePath);
    if (isDirectory(path)) return false;
    const bool ok = ::unlink(path.c_str()) == 0;
    purgeCachedEntries();
    return ok;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) {
    if (oldPath.empty() || newPath.empty()) return false;
    const std::string from = mapAssetPrefix(oldPath);
    const std::string to = mapAssetPrefix(newPath);
    const bool ok = ::rename(from.c_str(), to.c_str()) == 0;
    // Logged before the purge, while errno still belongs to the rename. An existing target file is
    // replaced, but a move to another file system fails.
    if (!ok) log("FileUtils: cannot rename %s to %s: %s", from.c_str(), to.c_str(), std::strerror(errno));
    purgeCachedEntries();
    return ok;
}

std::int64_t FileUtils::getFileSize(const std::string& filename) const {
    const std::string path = resolve(filename);
    struct stat st {};
    // -1 covers missing files and anything that is not a regular file; an empty file gives 0.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    return getDataFromFile(filename).toString();
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    const std::string path = resolve(filename);
    // A missing or unreadable file leaves the data empty, so callers who must tell it from an
    // empty file have to ask isFileExist().
    if (!path.empty()) readWholeFile(path, data);
    return data;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
    return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    return writeBytesToFile(data.getBytes(), data.getSize(), fullPath);
}

// Replaces the file in one step: readers see the old contents or the new ones, never a
// half-written file. The order matters: write, sync, close, rename, then sync the folder. The
// folder must already exist, as it is not created here.
bool FileUtils::writeBytesToFile(const void* bytes, std::size_t size, const std::string& fullPath) {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    const std::string path = mapAssetPrefix(fullPath);
    const auto [folder, base] = splitPath(path);
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "/d/a.txt" the pattern is "/d/.a.txt.tmp-XXXXXX", and mkostemp writes the real name into
    // this string, which the later steps use.
    std::string temporary = folder + temporaryPrefix(base) + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Keep the permissions of a file being replaced; new files get the usual 0644.
    struct stat st {};
    // mkostemp creates the file readable and writable by its owner alone, so the mode has to be
    // set explicitly.
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    const char* failure = nullptr;
    if (size > 0 && !writeAll(fd, static_cast<const unsigned char*>(bytes), size))
        failure = "write";
    else if (::fsync(fd) != 0)
        failure = "sync";
    // Saved at once, as close() and unlink() may overwrite errno before the message is logged.
    int savedErrno = errno;
    // close() must run whatever happened before; its own error is reported when nothing failed
    // earlier.
    if (::close(fd) != 0 && !failure) {
        failure = "close";
        savedErrno = errno;
    }
    // Until this succeeds the old file is untouched, so each failure path has just the temporary
    // file to delete.
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = "rename";
        savedErrno = errno;
    }
    if (failure) {
        ::unlink(temporary.c_str());
        log("FileUtils: cannot write %s (%s failed: %s)", path.c_str(), failure, std::strerror(savedErrno));
        return false;
    }
    syncFolder(folder);
    return true;
}

// Must not run while the same target is being written: the temporary file in use has the same kind
// of name and would be deleted.
void FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) {
    const auto [folder, base] = splitPath(mapAssetPrefix(fullPath));
    if (base.empty()) return;
    const std::string prefix = temporaryPrefix(base);
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The exact length keeps longer names with the same beginning. For target "a" the prefix
        // ".a.tmp-" has 7 characters, so names of 13 match, such as ".a.tmp-Ab12Cd".
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            entry.is_regular_file(ec))
            fs::remove(entry.path(), ec);
    }
}

bool FileUtils::isTemporaryFileName(const std::string& name) {
    const std::string marker = ".tmp-";
    constexpr std::size_t suffix = 6; // what mkstemp fills in
    // The shortest match has 13 characters: the dot, a name of one, the marker's 5 and the
    // suffix's 6. In ".a.tmp-Ab12Cd" the marker is then expected at 13 - 6 - 5 = 2.
    if (name.size() < 1 + 1 + marker.size() + suffix || name[0] != '.') return false;
    return name.compare(name.size() - suffix - marker.size(), marker.size(), marker) == 0;
}

int FileUtils::removeStaleTemporaryFilesIn(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(mapAssetPrefix(folder), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, which ends the walk: an entry that cannot be examined or removed is
        // skipped and the rest are still visited.
        std::error_code typeError;
        // is_regular_file() follows links, so links have to be ruled out first.
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
        if (isTemporaryFileName(it->path().filename().string()) && fs::remove(it->path(), typeError)) ++removed;
    }
    return removed;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Worked out on first use and then kept, so later changes to the environment have no effect.
    // The folder itself is not created here.
    if (_writablePath.empty()) _writablePath = defaultWritablePath();
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty path clears the stored one, and the next getWritablePath() works out the default
    // again.
    _writablePath = path.empty() ? std::string() : withTrailingSlash(absolutePath(path));
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    // The name is handed over as given; no search or prefix mapping happens at this point.
    return PropertyList::readValueMap(filename);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    return PropertyList::readValueVector(filename);
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath,
                                    PropertyList::Format format) {
    return PropertyList::writeValueMap(dict, fullPath, format);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& array, const std::string& fullPath,
                                       PropertyList::Format format) {
    return PropertyList::writeValueVector(array, fullPath, format);
}

} // namespace stage
