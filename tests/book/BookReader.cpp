/*
 * Turns paths relative to the book's resource root into file contents, parsed property lists, page
 * lists and scene root data. The plist helpers accept null and wrongly typed nodes and answer with
 * an empty string, null or 0, so lookups can be chained from a root that failed to load. pagesOf()
 * builds on them to derive scene paths from a book description, and sceneRoot() reads a scene as
 * JSON. Nodes found through item() belong to their PlistFile and must not outlive it.
 */
#include "BookReader.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace booktest {

std::string bookDir() {
    return ORV_BOOK_DIR;
}

std::string path(const std::string& relative) {
    return bookDir() + "/" + relative;
}

bool exists(const std::string& relative) {
    // With the error_code overload, a path that can't be examined gives false and does not throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(path(relative), ec);
}

std::string readFile(const std::string& fullPath) {
    // Binary mode keeps the bytes and their count unchanged, and a file that can't be opened gives
    // an empty string.
    std::ifstream in(fullPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

PlistFile::PlistFile(const std::string& relative) {
    const std::string text = readFile(path(relative));
    if (!text.empty()) plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &root_);
}

PlistFile::~PlistFile() {
    if (root_) plist_free(root_);
}

std::string plistString(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return "";
    char* value = nullptr;
    plist_get_string_val(node, &value);
    std::string s = value ? value : "";
    // libplist hands over an allocated copy of the string, which the caller must free.
    std::free(value);
    return s;
}

plist_t item(plist_t dict, const char* key) {
    return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}

uint32_t count(plist_t array) {
    return array && plist_get_node_type(array) == PLIST_ARRAY ? plist_array_get_size(array) : 0;
}

std::vector<Page> pagesOf(const std::string& device) {
    std::vector<Page> pages;
    PlistFile desc("Plist/BookModel-" + device + ".plist");
    plist_t chapters = item(desc.root(), "Chapters");
    for (uint32_t c = 0; c < count(chapters); ++c) {
        plist_t chapter = plist_array_get_item(chapters, c);
        std::string name = plistString(item(chapter, "ChapterName"));
        // The cast to unsigned char matters because tolower is undefined for negative values.
        for (char& ch : name)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const uint32_t n = count(item(chapter, "Pages"));
        // Pages count from 1: the first iPad cover page becomes
        // ORV/escenas/ipad/cover/cover_p1_ipad.csb.
        for (uint32_t p = 1; p <= n; ++p) {
            const std::string num = std::to_string(p);
            pages.push_back(
                {device, name, static_cast<int>(p),
                 "ORV/escenas/" + device + "/" + name + "/" + name + "_p" + num + "_" + device + ".csb"});
        }
    }
    return pages;
}

SceneRoot sceneRoot(const std::string& relative) {
    SceneRoot out;
    rapidjson::Document doc;
    const std::string text = readFile(path(relative));
    doc.Parse(text.c_str());
    // From here on, parsed means that an object named root was found; class and custom may still
    // be absent and then stay empty.
    if (doc.HasParseError() || !doc.IsObject()) return out;
    auto root = doc.FindMember("root");
    if (root == doc.MemberEnd() || !root->value.IsObject()) return out;
    out.parsed = true;
    auto cls = root->value.FindMember("class");
    if (cls != root->value.MemberEnd() && cls->value.IsString()) out.cls = cls->value.GetString();
    auto custom = root->value.FindMember("custom");
    if (custom != root->value.MemberEnd() && custom->value.IsString()) out.custom = custom->value.GetString();
    return out;
}

} // namespace booktest
