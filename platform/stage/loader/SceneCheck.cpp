#include "stage/loader/SceneCheck.h"

#include "SceneDocument.h"
#include "SceneSchema.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace stage {

namespace fs = std::filesystem;

std::string SceneCheck::Issue::toString() const {
    return file + ": " + (nodePath.empty() ? std::string("(document)") : nodePath) + ": " + message;
}

bool SceneCheck::readClassList(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }),
                   line.end());
        if (line.empty()) continue;
        if (line[0] == '!')
            addUnbuiltClass(line.substr(1));
        else
            addKnownClass(line);
    }
    return true;
}

void SceneCheck::addClassesRegisteredIn(const std::string& sourceFolder) {
    static const std::regex registration(R"(registerReader\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)Reader")");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(sourceFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), registration), end; m != end; ++m)
            addKnownClass((*m)[1].str());
    }
}

std::string SceneCheck::locate(const std::string& file) const {
    if (file.empty()) return "";
    if (_roots.empty()) return FileUtils::getInstance()->fullPathForFilename(file);
    std::error_code ec;
    if (fs::path(file).is_absolute()) return fs::is_regular_file(file, ec) ? file : "";
    for (const std::string& root : _roots) {
        const fs::path candidate = fs::path(root) / file;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return "";
}

bool SceneCheck::isBuildable(const std::string& className) const {
    if (_engineOnly && !scenefile::isEngineClass(className)) return true;
    return _known.count(className) || _unbuilt.count(className) || SceneLoader::canBuildClass(className);
}

std::vector<SceneCheck::Issue> SceneCheck::checkFile(const std::string& path) const {
    std::vector<Issue> issues;
    std::string full = locate(path);
    if (full.empty()) full = path;
    std::string error;
    std::error_code ec;
    const auto size = fs::file_size(full, ec);
    std::string text;
    if (ec) {
        issues.push_back({path, "", "file not found"});
        return issues;
    }
    if (size > scenefile::MAX_DOCUMENT_BYTES) {
        issues.push_back(
            {path, "", "document larger than " + std::to_string(scenefile::MAX_DOCUMENT_BYTES) + " bytes"});
        return issues;
    }
    {
        std::ifstream in(full, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    auto doc = scenefile::parse(path, text, &error);
    if (!doc) {
        issues.push_back({path, "", error});
        return issues;
    }
    scenefile::Report report;
    scenefile::validate(doc->json, report);
    for (const auto& issue : report.issues)
        issues.push_back({path, issue.nodePath, issue.message});
    for (const auto& ref : report.references)
        if (locate(ref.file).empty())
            issues.push_back({path, ref.nodePath,
                              std::string(ref.sceneFile ? "missing nested scene file" : "missing file") +
                                  " \"" + ref.file + "\" (field \"" + ref.field + "\")"});
    std::map<int, std::string> tagged;
    for (const auto& node : report.nodes) {
        if (!node.className.empty() && !isBuildable(node.className))
            issues.push_back(
                {path, node.nodePath, "no reader is registered for class \"" + node.className + "\""});
        if (!node.hasActionTag) continue;
        auto [it, fresh] = tagged.emplace(node.actionTag, node.nodePath);
        if (!fresh)
            issues.push_back({path, node.nodePath,
                              "action tag " + std::to_string(node.actionTag) + " is also on " + it->second});
    }
    return issues;
}

std::vector<SceneCheck::Issue> SceneCheck::checkFolder(const std::string& folder, std::size_t* files) const {
    std::vector<std::string> scenes;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".csb")
            scenes.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(scenes.begin(), scenes.end());
    if (files) *files = scenes.size();
    std::vector<Issue> issues;
    for (const std::string& scene : scenes) {
        auto found = checkFile((fs::path(folder) / scene).string());
        for (Issue& issue : found)
            issue.file = scene;
        issues.insert(issues.end(), found.begin(), found.end());
    }
    return issues;
}

} // namespace stage
