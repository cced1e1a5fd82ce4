/*
 * Turns a scene file into a parsed JSON document, or refuses it with one line naming the file, the
 * offset and the reason. load() finds the file and checks its size on disk before reading it, then
 * passes the text to parse(), which parses it, walks the tree against the nesting and string
 * limits and insists on an object at the top. The fields are not looked at here: a document that
 * gets through is well formed and bounded, and the schema has to judge it next.
 */
#include "SceneDocument.h"

#include "stage/io/FileUtils.h"

#include <rapidjson/error/en.h>

#include <utility>
#include <vector>

namespace stage::scenefile {

namespace {

std::string describe(const std::string& name, std::size_t offset, const std::string& reason) {
    return "\"" + name + "\": offset " + std::to_string(offset) + ": " + reason;
}

// The first limit the document passes (nesting, string length), or "". Walked without recursion
// so any input is safe.
std::string limitPassed(const rapidjson::Value& root) {
    const std::string tooLong = "a string longer than " + std::to_string(MAX_STRING_BYTES) + " bytes";
    // The root is level 1 and only arrays and objects are measured. With a limit of 128, the 128th
    // nested array passes and so does a number inside it at depth 129, but another array there is
    // refused.
    std::vector<std::pair<const rapidjson::Value*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (value->IsString() && value->GetStringLength() > MAX_STRING_BYTES) return tooLong;
        if (!value->IsObject() && !value->IsArray()) continue;
        if (depth > MAX_NESTING) return "nesting deeper than " + std::to_string(MAX_NESTING) + " levels";
        if (value->IsObject()) {
            for (const auto& member : value->GetObject()) {
                if (member.name.GetStringLength() > MAX_STRING_BYTES) return tooLong;
                stack.emplace_back(&member.value, depth + 1);
            }
        } else {
            for (const auto& element : value->GetArray())
                stack.emplace_back(&element, depth + 1);
        }
    }
    return {};
}

} // namespace

std::shared_ptr<const Document> parse(const std::string& name, const std::string& text, std::string* error) {
    auto doc = std::make_shared<Document>();
    doc->path = name;
    doc->fullPath = name;
    doc->size = text.size();
    if (text.size() > MAX_DOCUMENT_BYTES) {
        if (error)
            *error =
                describe(name, 0, "document larger than " + std::to_string(MAX_DOCUMENT_BYTES) + " bytes");
        return nullptr;
    }
    // Iterative parsing keeps the parser's own stack flat whatever the input.
    doc->json.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc->json.HasParseError()) {
        if (error)
            *error = describe(name, doc->json.GetErrorOffset(), GetParseError_En(doc->json.GetParseError()));
        return nullptr;
    }
    // This has to come before anything recurses over the tree: the schema check and the node
    // builder descend one call per level and rely on the nesting being bounded here.
    if (const std::string limit = limitPassed(doc->json); !limit.empty()) {
        if (error) *error = describe(name, 0, limit);
        return nullptr;
    }
    if (!doc->json.IsObject()) {
        if (error) *error = describe(name, 0, "the document is not an object");
        return nullptr;
    }
    return doc;
}

std::shared_ptr<const Document> load(const std::string& path, std::string* error) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) {
        if (error) *error = "\"" + path + "\": offset 0: file not found";
        return nullptr;
    }
    const std::int64_t size = files->getFileSize(full);
    if (size < 0) {
        if (error) *error = describe(path, 0, "file cannot be read");
        return nullptr;
    }
    if (static_cast<std::uint64_t>(size) > MAX_DOCUMENT_BYTES) {
        if (error)
            *error =
                describe(path, 0, "document larger than " + std::to_string(MAX_DOCUMENT_BYTES) + " bytes");
        return nullptr;
    }
    const std::string text = files->getStringFromFile(full);
    auto parsed = parse(path, text, error);
    if (!parsed) return nullptr;
    // parse() created the object as a non-const Document and nobody else holds it yet, so writing
    // through the cast is well defined. Until now fullPath held the name asked for; the loader
    // compares the found path to recognise a file nested in itself.
    auto doc = std::const_pointer_cast<Document>(parsed);
    doc->fullPath = full;
    return doc;
}

} // namespace stage::scenefile
