#pragma once
// Checks scene files without building them: unknown fields, wrong types, missing pictures and
// nested files, classes no reader builds, and action tags used twice, each reported with the
// file and the node's path. What the loader refuses at run time is reported too: pictures over
// the picture limit, folders where files should be, and nesting past the loader's limits.

#include <set>
#include <string>
#include <vector>

namespace stage {

class SceneCheck {
public:
    struct Issue {
        std::string file;
        std::string nodePath;
        std::string message;
        // "file: node: message"
        std::string toString() const;
    };

    // Classes that have a reader although none is registered in this process (the book's
    // classes when the check runs outside the book).
    void addKnownClass(const std::string& className) { _known.insert(className); }
    // Classes whose readers are never registered on purpose: their nodes are left out at run time.
    void addUnbuiltClass(const std::string& className) { _unbuilt.insert(className); }
    // Reads class names, one a line: "Name" is known, "!Name" is left out on purpose, "#" starts
    // a comment. False when the file cannot be read.
    bool readClassList(const std::string& path);
    // Adds every class whose reader C++ sources under the folder register
    // (registerReader("<Class>Reader", ...), or a reader list Readers::add<Class, ...>()).
    void addClassesRegisteredIn(const std::string& sourceFolder);

    // Checks only that the engine's own classes can be built: any other class counts as the
    // book's (for checking a book whose code is not at hand).
    void setEngineClassesOnly(bool only) { _engineOnly = only; }

    // Folders referenced files are looked up in, in order. Without any, the file utilities'
    // search paths are used.
    void addResourceRoot(const std::string& folder) { _roots.push_back(folder); }

    // Checks one scene file (found through the roots or as given) and returns what is wrong.
    std::vector<Issue> checkFile(const std::string& path) const;
    // Checks every ".csb" file under the folder, in name order; `files` receives how many.
    std::vector<Issue> checkFolder(const std::string& folder, std::size_t* files = nullptr) const;

private:
    struct NestWalk;
    std::string locate(const std::string& file) const;
    // Follows the nested files of a build the way the loader does and reports its limits.
    bool walkFile(const std::string& fullPath, const std::string& name, const std::string& owner,
                  const std::string& nodePath, NestWalk& walk, std::vector<Issue>& issues) const;
    void walkEntry(const void* entry, const std::string& owner, const std::string& nodePath, NestWalk& walk,
                   std::vector<Issue>& issues) const;
    bool isBuildable(const std::string& className) const;

    std::set<std::string> _known;
    std::set<std::string> _unbuilt;
    std::vector<std::string> _roots;
    bool _engineOnly = false;
};

} // namespace stage
