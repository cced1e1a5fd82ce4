/*
 * Builds node trees and timelines from scene files, and lists the pictures a scene refers to. A
 * file is loaded and validated first, and a fatal issue stops it before a node is made; then
 * buildEntry() descends the entries, picking a reader or the object factory by class name. A
 * reader may call createNode() again for a nested file, so the running totals live in one shared
 * Build that the outermost call resets. Passing the byte or node limit gives up the whole scene,
 * while an entry that cannot be made costs only itself and its children.
 */
#include "stage/loader/SceneLoader.h"

#include "BuiltinReaders.h"
#include "SceneDocument.h"
#include "SceneSchema.h"
#include "TimelineData.h"
#include "stage/base/Log.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/NodeOptions.h"
#include "stage/loader/NodeReader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Node.h"
#include "stage/ui/ObjectFactory.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace stage {

namespace {

using scenefile::MAX_BYTES_PER_BUILD;
using scenefile::MAX_NESTED_FILES;
using scenefile::MAX_NODES_PER_BUILD;

std::unordered_map<std::string, ReaderFactory>& registry() {
    // The built-in readers go in on first use, inside the initializer, so they are present before
    // any lookup or registration, and a reader registered later under a built-in name replaces it.
    static std::unordered_map<std::string, ReaderFactory> readers = [] {
        std::unordered_map<std::string, ReaderFactory> builtins;
        scenefile::forEachBuiltinReader(
            [&builtins](const char* name, ReaderFactory factory) { builtins.emplace(name, factory); });
        return builtins;
    }();
    return readers;
}

// What the build under way has done so far.
struct Build {
    std::vector<std::string> files; // full paths of the files being built, innermost last
    std::size_t bytesRead = 0;
    // Counts entries as they are started, including those that end up making no node.
    std::size_t nodesMade = 0;
    bool tooLarge = false;
    // The root of the nested file built last: the entry that nested it is that node, counted once.
    Node* nestedRoot = nullptr;
};

Build& currentBuild() {
    static Build build;
    return build;
}

void logLines(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        log("SceneLoader: %s", line.c_str());
}

std::shared_ptr<const scenefile::Document> loadChecked(const std::string& path) {
    std::string error;
    auto doc = scenefile::load(path, &error);
    if (!doc) {
        log("SceneLoader: cannot load %s", error.c_str());
        return nullptr;
    }
    scenefile::Report report;
    scenefile::validate(doc->json, report);
    if (report.hasFatal()) {
        logLines(report.fatalSummary(path));
        return nullptr;
    }
    return doc;
}

Node* buildEntry(const rapidjson::Value& entry, const std::string& file, const std::string& path) {
    Build& build = currentBuild();
    // Once a limit is passed, the entries still to come return at once and the recursion unwinds
    // without further work or log lines.
    if (build.tooLarge) return nullptr;
    if (++build.nodesMade > MAX_NODES_PER_BUILD) {
        log("SceneLoader: \"%s\": %s: the scene makes more than %zu nodes", file.c_str(), path.c_str(),
            MAX_NODES_PER_BUILD);
        build.tooLarge = true;
        return nullptr;
    }
    NodeOptions options(&entry, file, path);
    const std::string& className = options.getClassName();
    Node* node = nullptr;
    // Class "Button" looks for "ButtonReader". A reader found here takes precedence over the
    // object factory, even when the factory knows the class too.
    if (NodeReader* reader = SceneLoader::getReader(className + "Reader")) {
        node = reader->createNode(options);
        if (!node) {
            log("SceneLoader: \"%s\": %s: the reader of class \"%s\" made no node", file.c_str(),
                path.c_str(), className.c_str());
            return nullptr;
        }
    } else if (Ref* made = ObjectFactory::getInstance()->createObject(className)) {
        // The factory is given only the class name, so the widget reader has to apply the entry's
        // properties. An object that is not a Node leaves `node` null and is reported below as
        // having no reader.
        node = dynamic_cast<Node*>(made);
        NodeReader* widgetReader = SceneLoader::getReader("WidgetReader");
        if (node && widgetReader) widgetReader->setPropertiesFromOptions(node, options);
    }
    if (!node) {
        log("SceneLoader: \"%s\": %s: no reader for class \"%s\"; the node and its children are not built",
            file.c_str(), path.c_str(), className.c_str());
        return nullptr;
    }
    // An entry that nests a file was counted, and so was that file's root, though both are one
    // node. For a file with a root and two children the count goes 1, 2, 3, 4 and back to 3.
    if (node == build.nestedRoot) --build.nodesMade;
    build.nestedRoot = nullptr;
    // Every built node carries its custom property and runs its update, whatever its reader did.
    if (!node->getComponent(NodeCustomProperty::COMPONENT_NAME) || !node->isUpdateScheduled())
        NodeCustomProperty::attach(node, options.getString("custom"));

    // Validation has made sure that "children" is an array of objects. For an entry that nests a
    // file, they are added to the nested root after the children from that file.
    auto children = entry.FindMember("children");
    if (children != entry.MemberEnd()) {
        std::size_t index = 0;
        for (const auto& child : children->value.GetArray()) {
            Node* built = buildEntry(child, file, scenefile::childPath(path, child, index++));
            if (built) node->addChild(built);
        }
    }
    return node;
}

// Follows the same rule as validate(), so that build messages and validation messages name a node
// by the same path.
std::string rootPath(const rapidjson::Value& root) {
    auto name = root.FindMember("name");
    return name != root.MemberEnd() && name->value.IsString() && name->value.GetStringLength() > 0
               ? name->value.GetString()
               : "root";
}

Node* buildFile(const std::string& path) {
    Build& build = currentBuild();
    const bool outermost = build.files.empty();
    // Totals and the tooLarge mark of the previous build are dropped here; a nested call must keep
    // them, because the limits cover the scene as a whole.
    if (outermost) build = Build();
    if (build.tooLarge) return nullptr;
    auto doc = loadChecked(path);
    if (!doc) return nullptr;
    // A file nested several times is loaded and counted each time, so three uses of a 12 MiB file
    // pass the 32 MiB limit.
    build.bytesRead += doc->size;
    if (build.bytesRead > MAX_BYTES_PER_BUILD) {
        log("SceneLoader: \"%s\": offset 0: the scene reads more than %zu bytes of scene files", path.c_str(),
            MAX_BYTES_PER_BUILD);
        build.tooLarge = true;
        return nullptr;
    }
    auto& building = build.files;
    // Only files still being built are compared, by full path: the same file may appear twice side
    // by side, but not inside itself under another spelling.
    if (std::find(building.begin(), building.end(), doc->fullPath) != building.end()) {
        log("SceneLoader: \"%s\": offset 0: the file includes itself", path.c_str());
        return nullptr;
    }
    // The outermost file counts as well: a chain of 16 files builds and the 17th is refused.
    if (building.size() >= MAX_NESTED_FILES) {
        log("SceneLoader: \"%s\": offset 0: scene files nested more than %zu deep", path.c_str(),
            MAX_NESTED_FILES);
        return nullptr;
    }
    building.push_back(doc->fullPath);
    // The entries point into `doc`, which therefore has to stay alive until buildEntry() returns.
    // Validation guarantees that "root" exists and is an object.
    const rapidjson::Value& root = doc->json["root"];
    Node* node = buildEntry(root, path, rootPath(root));
    building.pop_back();
    build.nestedRoot = outermost ? nullptr : node;
    // What was made is autoreleased and goes with the pool.
    if (outermost && build.tooLarge) {
        log("SceneLoader: \"%s\": offset 0: not built, it passes the limits of one build", path.c_str());
        return nullptr;
    }
    return node;
}

} // namespace

void SceneLoader::registerReader(const std::string& readerName, ReaderFactory factory) {
    // A null factory is ignored, since getReader() calls whatever is stored. Registering the same
    // factory again changes nothing and logs nothing.
    if (!factory) return;
    auto& readers = registry();
    auto it = readers.find(readerName);
    if (it == readers.end()) {
        readers.emplace(readerName, factory);
    } else if (it->second != factory) {
        log("SceneLoader: reader \"%s\" registered again with another factory; the new one is used",
            readerName.c_str());
        it->second = factory;
    }
}

bool SceneLoader::isReaderRegistered(const std::string& readerName) {
    return registry().count(readerName) != 0;
}

NodeReader* SceneLoader::getReader(const std::string& readerName) {
    auto& readers = registry();
    auto it = readers.find(readerName);
    return it == readers.end() ? nullptr : it->second();
}

bool SceneLoader::canBuildClass(const std::string& className) {
    return isReaderRegistered(className + "Reader") || ObjectFactory::getInstance()->hasType(className);
}

Node* SceneLoader::createNode(const std::string& path) {
    return buildFile(path);
}

// The whole file is validated, so a fatal issue in its nodes also means no timeline. A file
// without a "timeline" section still gives one, made from data as created.
Timeline* SceneLoader::createTimeline(const std::string& path) {
    auto doc = loadChecked(path);
    if (!doc) return nullptr;
    timeline::Data* data = timeline::Data::create();
    auto section = doc->json.FindMember("timeline");
    if (section != doc->json.MemberEnd()) data->read(section->value);
    return Timeline::create(data);
}

} // namespace stage

namespace stage {

namespace {
bool isPictureName(const std::string& file) {
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = file.substr(dot + 1);
    // The unsigned char parameter matters: tolower() is undefined for negative values, which a
    // plain char can hold for non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "png" || ext == "jpg" || ext == "jpeg";
}

void collectPictures(const std::string& path, int depth, std::vector<std::string>& seenFiles,
                     std::vector<std::string>& pictures) {
    if (depth > 16 || std::find(seenFiles.begin(), seenFiles.end(), path) != seenFiles.end()) return;
    // Marked before loading and never removed, so a file that nests itself ends at the next call
    // and a file that fails is not tried again. Names are compared as written in the scene files.
    seenFiles.push_back(path);
    auto doc = scenefile::load(path, nullptr);
    if (!doc) return;
    scenefile::Report report;
    scenefile::validate(doc->json, report);
    if (report.hasFatal()) return;
    for (const scenefile::FileReference& ref : report.references) {
        if (ref.sceneFile)
            collectPictures(ref.file, depth + 1, seenFiles, pictures);
        else if (isPictureName(ref.file) && std::find(pictures.begin(), pictures.end(), ref.file) == pictures.end())
            pictures.push_back(ref.file);
    }
}
} // namespace

// The names come in the order first met, without duplicates. Files that cannot be loaded or
// validated add nothing and are passed over silently; particle files are left out by their
// extension.
std::vector<std::string> SceneLoader::picturesOf(const std::string& path) {
    std::vector<std::string> seen, pictures;
    if (!path.empty()) collectPictures(path, 0, seen, pictures);
    return pictures;
}

} // namespace stage
