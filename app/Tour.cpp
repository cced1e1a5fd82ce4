/*
 * Builds one touch script for a whole book. pagesOf() flattens the book description into a list of
 * chapter and page pairs, and assemble() walks that list, taking each page's block from its
 * chapter's tour file or else the default. The order of the list, not that of the tour files,
 * decides the order of the script. Whether the action lines are well formed is left to
 * TouchScript::parse().
 */
#include "Tour.h"

#include "stage/base/Value.h"
#include "stage/io/PropertyList.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

// Chapters that are not maps, or lack a name or a list of pages, are skipped; the error is set
// only when no page is left.
std::vector<TourPage> Tour::pagesOf(const std::string& path, std::string& error) {
    std::vector<TourPage> pages;
    stage::ValueMap book = stage::PropertyList::readValueMap(path);
    auto chapters = book.find("Chapters");
    if (chapters == book.end() || chapters->second.getType() != stage::Value::Type::VECTOR) {
        error = "no chapters in " + path;
        return pages;
    }
    for (const stage::Value& chapter : chapters->second.asValueVector()) {
        if (chapter.getType() != stage::Value::Type::MAP) continue;
        const stage::ValueMap& entry = chapter.asValueMap();
        auto name = entry.find("ChapterName");
        auto list = entry.find("Pages");
        if (name == entry.end() || list == entry.end() ||
            list->second.getType() != stage::Value::Type::VECTOR)
            continue;
        // The lowered name is both the tour file's name and what its page lines must match exactly
        // in assemble().
        std::string lower = name->second.asString();
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int count = static_cast<int>(list->second.asValueVector().size());
        for (int p = 1; p <= count; ++p)
            pages.push_back({lower, p, count});
    }
    if (pages.empty()) error = "no pages in " + path;
    return pages;
}

// The swipe comes last, so the block is over before the page turns.
std::string Tour::defaultBlock(const TourPage& page) {
    return "page " + page.chapter + " " + std::to_string(page.page) +
           "\nat 0.5 shot entry\nat 1 swipe left\n";
}

bool Tour::assemble(const std::vector<TourPage>& pages, const std::string& folder, std::string& script,
                    std::string& error) {
    // Blocks by chapter and page, read once per chapter file.
    std::map<std::pair<std::string, int>, std::string> blocks;
    std::map<std::string, int> pagesInChapter;
    for (const TourPage& p : pages)
        pagesInChapter[p.chapter] = p.pages;
    // The map holds a chapter once however many pages it has, so its file is opened once.
    for (const auto& [chapter, count] : pagesInChapter) {
        const std::string path = folder + "/" + chapter + ".tour";
        std::ifstream in(path);
        if (!in) continue;
        std::string line;
        int number = 0;
        std::string* block = nullptr;
        while (std::getline(in, line)) {
            ++number;
            std::istringstream words(line);
            std::string first;
            if (!(words >> first) || first[0] == '#') continue;
            if (first == "page") {
                std::string name;
                int page = 0;
                if (!(words >> name >> page) || name != chapter || page < 1 || page > count) {
                    error = path + ":" + std::to_string(number) + ": no page '" + line.substr(5) +
                            "' in chapter " + chapter;
                    return false;
                }
                auto [it, fresh] = blocks.emplace(std::make_pair(chapter, page), "");
                if (!fresh) {
                    error = path + ":" + std::to_string(number) + ": a second block for page " +
                            std::to_string(page);
                    return false;
                }
                // Entries of a std::map do not move, so this pointer stays good while more blocks
                // are added. The "#" line put first is skipped by the script parser, but shows a
                // reader of the joined script where the block came from.
                block = &it->second;
                *block = "# " + path + ":" + std::to_string(number) + "\n";
            } else if (!block) {
                error = path + ":" + std::to_string(number) + ": a line outside a page block";
                return false;
            }
            *block += line + "\n";
        }
    }
    // Reached only when the tour files had no errors, so a failed call leaves the caller's script
    // untouched.
    script.clear();
    for (const TourPage& p : pages) {
        auto it = blocks.find({p.chapter, p.page});
        script += it != blocks.end() ? it->second : defaultBlock(p);
    }
    return true;
}
