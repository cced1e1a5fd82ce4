/*
 * Turns a skeleton's name into the paths of its JSON and atlas files and hands both to the
 * skeleton runtime. A given file name skips the parsing; otherwise the folder is parsed out of the
 * name, and a name that does not parse ends the load before a file is asked for.
 */
#include "Utils/ORVSpine.h"

#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Log.h"

using skeleton::SkeletonAnimation;

std::string ORVSpine::folderOfName(const std::string& name) {
    // spine_{chapter}_p{page}_{thing}: the chapter runs to the second "_", the page from the "p"
    // after it to the next "_".
    const std::size_t first = name.find('_');
    if (first == std::string::npos) return "";
    const std::size_t second = name.find('_', first + 1);
    if (second == std::string::npos || second == first + 1) return "";
    if (second + 1 >= name.size() || name[second + 1] != 'p') return "";
    // For "spine_commons_p0_stars" the underscores sit at 5 and 13, so the page starts at 15 and
    // ends at 16, giving "Spines/commons/p0/".
    const std::size_t pageStart = second + 2;
    const std::size_t pageEnd = name.find('_', pageStart);
    // A name that stops after its page number is accepted: the page is then the rest of the text.
    const std::string page =
        name.substr(pageStart, pageEnd == std::string::npos ? std::string::npos : pageEnd - pageStart);
    if (page.empty()) return "";
    return "Spines/" + name.substr(first + 1, second - first - 1) + "/p" + page + "/";
}

SkeletonAnimation* ORVSpine::loadSpineNamed(const std::string& name, float scale,
                                            const std::string& atlasName, const std::string& fileName) {
    if (!fileName.empty()) {
        const std::string base = "Spines/" + fileName;
        return SkeletonAnimation::createWithJsonFile(base + ".json", base + ".atlas", 1.0f);
    }
    const std::string dir = folderOfName(name);
    if (dir.empty()) {
        stage::log("ORVSpine: '%s' is not a skeleton name of the form spine_{chapter}_p{page}_{thing}",
                   name.c_str());
        return nullptr;
    }
    const std::string atlas = dir + (atlasName.empty() ? name : atlasName) + ".atlas";
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(dir + name + ".json", atlas, 1.0f);
    if (node) node->setScale(scale);
    return node;
}
