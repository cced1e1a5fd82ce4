/*
 * Checks scene files without building any nodes and returns the problems as a list of issues.
 * checkFile first judges the file on its own: size, parsing, the schema, the files it refers to,
 * its classes and its action tags. If nothing fatal turns up, walkFile and walkEntry call each
 * other to follow nested files as a build would, sharing one NestWalk that counts bytes, nodes and
 * depth against the limits. Known classes and root folders must be set up beforehand, as they
 * decide what isBuildable and locate accept. checkFolder repeats the check for a whole tree.
 */
#include "stage/loader/SceneCheck.h"

#include "SceneDocument.h"
#include "SceneSchema.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneLoader.h"
#include "stage/render/Image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace stage {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored, so the text's length can be counted against the byte
// limit in walkFile.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool isPictureName(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    // Lower-cases the extension so that "A.PNG" counts as a picture too.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

} // namespace

// State of one walk, shared by all its recursive calls. bytes and nodes are totals over the whole
// build, while files shrinks again as each file is finished. Once tooLarge is set, the remaining
// calls return early, so the limit is reported once.
struct SceneCheck::NestWalk {
    std::vector<std::string> files; // full paths of the files being followed, innermost last
    std::size_t bytes = 0;
    std::size_t nodes = 0;
    bool tooLarge = false;
};

std::string SceneCheck::Issue::toString() const {
    return file + ": " + (nodePath.empty() ? std::string("(document)") : nodePath) + ": " + message;
}

bool SceneCheck::readClassList(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        // Cuts off a comment, then drops all white space: "! Foo  # later" becomes "!Foo" and adds
        // Foo as unbuilt. Without a '#', find returns npos and the whole line is kept.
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

// Finds class names by scanning source text, not by running the registrations. A call such as
// registerReader("FooReader" yields Foo, and Readers::add<Foo, Bar> yields Foo and Bar. Only plain
// names separated by commas match in the second form.
void SceneCheck::addClassesRegisteredIn(const std::string& sourceFolder) {
    static const std::regex registration(R"(registerReader\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)Reader")");
    // A reader list registers "<Class>Reader" for each class it names.
    static const std::regex list(R"(Readers::add\s*<([A-Za-z0-9_,\s]*)>)");
    static const std::regex name(R"([A-Za-z_][A-Za-z0-9_]*)");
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
        for (std::sregex_iterator m(source.begin(), source.end(), list), end; m != end; ++m) {
            const std::string names = (*m)[1].str();
            for (std::sregex_iterator n(names.begin(), names.end(), name); n != end; ++n)
                addKnownClass(n->str());
        }
    }
}

// Returns an empty string when nothing is found. Roots are tried in order and the first match
// wins; without roots the engine's own file search decides. With roots set, a folder is never a
// match.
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
    // In this mode classes outside the engine's set pass without a lookup, so only engine classes
    // can be reported.
    if (_engineOnly && !scenefile::isEngineClass(className)) return true;
    return _known.count(className) || _unbuilt.count(className) || SceneLoader::canBuildClass(className);
}

std::vector<SceneCheck::Issue> SceneCheck::checkFile(const std::string& path) const {
    std::vector<Issue> issues;
    std::string full = locate(path);
    // Falling back to the given path lets the tests below tell a folder from a missing file.
    if (full.empty()) full = path;
    std::string error;
    std::error_code ec;
    if (fs::is_directory(full, ec)) {
        issues.push_back({path, "", "a folder where a scene file should be"});
        return issues;
    }
    const auto size = fs::file_size(full, ec);
    std::string text;
    if (ec) {
        issues.push_back({path, "", "file not found"});
        return issues;
    }
    // Tested before reading, so an oversized file is not loaded into memory.
    if (size > scenefile::MAX_DOCUMENT_BYTES) {
        issues.push_back(
            {path, "", "document larger than " + std::to_string(scenefile::MAX_DOCUMENT_BYTES) + " bytes"});
        return issues;
    }
    readText(full, text);
    auto doc = scenefile::parse(path, text, &error);
    if (!doc) {
        issues.push_back({path, "", error});
        return issues;
    }
    scenefile::Report report;
    scenefile::validate(doc->json, report);
    for (const auto& issue : report.issues)
        issues.push_back({path, issue.nodePath, issue.message});
    // Each reference must exist. Picture files must also have a readable size within the limits;
    // nested scene files are left to the walk at the end.
    for (const auto& ref : report.references) {
        const std::string where = " \"" + ref.file + "\" (field \"" + ref.field + "\")";
        const std::string found = locate(ref.file);
        if (found.empty()) {
            std::error_code folder;
            // locate() accepts regular files only, so a folder of that name looks missing; this
            // second look gives a more exact message.
            const bool isFolder = !_roots.empty() && std::any_of(_roots.begin(), _roots.end(), [&](const std::string& r) {
                return fs::is_directory(fs::path(r) / ref.file, folder);
            });
            issues.push_back({path, ref.nodePath,
                              std::string(isFolder ? "a folder where a file should be:"
                                          : ref.sceneFile ? "missing nested scene file"
                                                          : "missing file") +
                                  where});
            continue;
        }
        int width = 0, height = 0;
        if (ref.sceneFile || !isPictureName(ref.file)) continue;
        if (!Image::readSize(found, width, height))
            issues.push_back({path, ref.nodePath, "picture cannot be decoded:" + where});
        else if (!Image::fitsLimits(width, height))
            issues.push_back({path, ref.nodePath,
                              "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                                  " is over the picture limit (" + std::to_string(Image::MAX_SIDE) +
                                  " a side, " + std::to_string(Image::MAX_PIXELS) + " pixels):" + where});
    }
    std::map<int, std::string> tagged;
    for (const auto& node : report.nodes) {
        if (!node.className.empty() && !isBuildable(node.className))
            issues.push_back(
                {path, node.nodePath, "no reader is registered for class \"" + node.className + "\""});
        if (!node.hasActionTag) continue;
        // emplace keeps the first node seen with a tag. With tag 7 on nodes A, B and C there are
        // two issues, on B and on C, and both name A.
        auto [it, fresh] = tagged.emplace(node.actionTag, node.nodePath);
        if (!fresh)
            issues.push_back({path, node.nodePath,
                              "action tag " + std::to_string(node.actionTag) + " is also on " + it->second});
    }
    // The build as the loader makes it, nested files and all, when the file itself loads.
    if (!report.hasFatal()) {
        NestWalk walk;
        // The walk reads "root" and "class" without testing them, so it must not start on a
        // document with fatal issues.
        walkFile(full, path, path, "", walk, issues);
    }
    return issues;
}

// Follows one file and returns whether the build could use it. owner and nodePath name the
// outermost file and the entry in it, so problems deep inside nested files are reported where the
// checked file includes them.
bool SceneCheck::walkFile(const std::string& fullPath, const std::string& name, const std::string& owner,
                          const std::string& nodePath, NestWalk& walk, std::vector<Issue>& issues) const {
    if (walk.tooLarge) return false;
    std::string text, error;
    std::error_code ec;
    const auto size = fs::file_size(fullPath, ec);
    if (ec || size > scenefile::MAX_DOCUMENT_BYTES || !readText(fullPath, text)) return false;
    auto doc = scenefile::parse(name, text, &error);
    if (!doc) {
        // An empty stack means this is the outermost file, whose parse errors checkFile has
        // already reported.
        if (!walk.files.empty()) issues.push_back({owner, nodePath, "nested scene file cannot be loaded: " + error});
        return false;
    }
    scenefile::Report report;
    scenefile::validate(doc->json, report);
    if (report.hasFatal()) {
        if (!walk.files.empty())
            issues.push_back({owner, nodePath, "nested scene file \"" + name + "\" cannot be loaded"});
        return false;
    }
    // Never taken back: a file of 300 bytes included twice counts as 600.
    walk.bytes += text.size();
    if (walk.bytes > scenefile::MAX_BYTES_PER_BUILD) {
        issues.push_back({owner, nodePath,
                          "the scene reads more than " + std::to_string(scenefile::MAX_BYTES_PER_BUILD) +
                              " bytes of scene files"});
        walk.tooLarge = true;
        return false;
    }
    // The canonical form makes different spellings of one path compare equal. Only files still
    // being followed are compared, so using a file twice side by side is fine, while A including B
    // including A is caught.
    const std::string canonical = fs::weakly_canonical(fullPath, ec).string();
    if (std::find(walk.files.begin(), walk.files.end(), canonical) != walk.files.end()) {
        issues.push_back({owner, nodePath, "nested scene file \"" + name + "\" includes itself"});
        return false;
    }
    // The outermost file takes a place too: a limit of 2 would allow it and one level of nesting.
    if (walk.files.size() >= scenefile::MAX_NESTED_FILES) {
        issues.push_back({owner, nodePath,
                          "scene files nested more than " + std::to_string(scenefile::MAX_NESTED_FILES) +
                              " deep"});
        return false;
    }
    walk.files.push_back(canonical);
    const rapidjson::Value& root = doc->json["root"];
    auto rootName = root.FindMember("name");
    const std::string rootPath = rootName != root.MemberEnd() && rootName->value.IsString() &&
                                         rootName->value.GetStringLength() > 0
                                     ? rootName->value.GetString()
                                     : "root";
    // Within a nested file the path starts from the including entry, not from the nested root's
    // name, because the two are the same node.
    walkEntry(&root, owner, nodePath.empty() ? rootPath : nodePath, walk, issues);
    // Must match the push above; a name left behind would make a later use of the same file look
    // like a loop.
    walk.files.pop_back();
    return !walk.tooLarge;
}

void SceneCheck::walkEntry(const void* value, const std::string& owner, const std::string& nodePath,
                           NestWalk& walk, std::vector<Issue>& issues) const {
    const auto& entry = *static_cast<const rapidjson::Value*>(value);
    if (walk.tooLarge) return;
    // Counted before the test, so a scene with exactly the limit passes.
    if (++walk.nodes > scenefile::MAX_NODES_PER_BUILD) {
        issues.push_back({owner, nodePath,
                          "the scene makes more than " + std::to_string(scenefile::MAX_NODES_PER_BUILD) + " nodes"});
        walk.tooLarge = true;
        return;
    }
    const std::string className = entry["class"].GetString();
    // A class that is not built leaves its subtree out.
    if (!isBuildable(className)) return;
    if (className == "ProjectNode") {
        auto file = entry.FindMember("file");
        const std::string nested = file != entry.MemberEnd() ? file->value.GetString() : "";
        const std::string found = locate(nested);
        // A nested file that cannot be built leaves the entry out, children and all.
        if (found.empty() || !walkFile(found, nested, owner, nodePath, walk, issues)) return;
        // The entry is the nested root, counted there.
        --walk.nodes;
    }
    auto children = entry.FindMember("children");
    if (children == entry.MemberEnd()) return;
    std::size_t index = 0;
    // The entry's own children follow those of the nested file, as both end up under the same
    // root.
    for (const auto& child : children->value.GetArray())
        walkEntry(&child, owner, scenefile::childPath(nodePath, child, index++), walk, issues);
}

std::vector<SceneCheck::Issue> SceneCheck::checkFolder(const std::string& folder, std::size_t* files) const {
    std::vector<std::string> scenes;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        // A folder named like a scene file is where a page's file should be: reported too.
        if ((it->is_regular_file() || it->is_directory()) && it->path().extension() == ".csb")
            scenes.push_back(fs::relative(it->path(), folder).generic_string());
    // Directory order is unspecified; sorting makes the report the same on each run.
    std::sort(scenes.begin(), scenes.end());
    if (files) *files = scenes.size();
    std::vector<Issue> issues;
    for (const std::string& scene : scenes) {
        auto found = checkFile((fs::path(folder) / scene).string());
        // checkFile labels issues with the path it was given; they are relabelled with the path
        // relative to the folder.
        for (Issue& issue : found)
            issue.file = scene;
        issues.insert(issues.end(), found.begin(), found.end());
    }
    return issues;
}

} // namespace stage
