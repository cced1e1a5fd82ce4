#pragma once
// Checks what a markdown document names in backticks against the repository: paths must exist,
// `Class::member` must be declared, `Class` must be a class, struct or alias, `function()` must
// be called or declared somewhere in the sources. Commands (anything with a space), build-tree
// paths and plain words are not checked; in a pattern such as `tests/<area>/` the folder before
// the first placeholder must exist. Fenced code blocks are skipped.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct DocProblem {
    int line = 0;
    std::string reference;
    std::string problem;
};

class DocReferences {
public:
    // Indexes the sources under `root` once (ORV, platform, app, tools, tests, bench, fuzz; not
    // tests/docs, whose cases name missing things on purpose).
    explicit DocReferences(std::filesystem::path root);

    std::vector<DocProblem> check(const std::string& markdown) const;
    // The same for a file; false when it cannot be read.
    bool checkFile(const std::filesystem::path& path, std::vector<DocProblem>& problems) const;

private:
    std::string checkOne(const std::string& reference) const;
    std::string checkPath(const std::string& reference) const;
    std::string checkQualified(const std::string& reference) const;

    std::filesystem::path _root;
    std::set<std::string> _fileNames;                          // every file name in the repository
    std::set<std::string> _declared;                           // names after class, struct, using, enum class
    std::set<std::string> _qualified;                          // every "A::b" written in a source
    std::set<std::string> _called;                             // every identifier followed by "("
    std::vector<std::pair<std::string, std::string>> _sources; // path, text
};
