#pragma once
// The fields a scene file may hold, checked before anything is built: wrong types stop a load;
// unknown fields, file references and action tags are collected for the scene-file check.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

namespace stage::scenefile {

struct Issue {
    std::string nodePath;
    std::string message;
    // A wrong type or an impossible value: the file cannot be loaded.
    bool fatal = false;
};

struct FileReference {
    std::string nodePath;
    std::string field;
    std::string file;
    bool sceneFile = false; // a nested scene file rather than a picture or particle file
};

struct NodeEntry {
    std::string nodePath;
    std::string className;
    bool hasActionTag = false;
    int actionTag = 0;
};

struct Report {
    std::vector<Issue> issues;
    std::vector<FileReference> references;
    std::vector<NodeEntry> nodes;
    bool hasFatal() const;
    // The fatal issues, one per line, each prefixed with the file name.
    std::string fatalSummary(const std::string& file) const;
};

// Checks a whole document (its "root" and optional "timeline").
void validate(const rapidjson::Value& document, Report& report);

// Whether the class is one of the engine's own (its fields are the schema's).
bool isEngineClass(const std::string& className);

// Path of a child below its parent's path: the child's name, or its index when it has none.
std::string childPath(const std::string& parentPath, const rapidjson::Value& entry, std::size_t index);

} // namespace stage::scenefile
