/*
 * Finds a store link in a property list and, for the open book's own key, appends the book,
 * chapter and page as a query.
 */
#include "Utils/ORVAppsLinks.h"

#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "Utils/mstd.h"
#include "stage/io/FileUtils.h"

#include <cctype>

namespace {
std::string stringValue(const stage::ValueMap& map, const std::string& key) {
    // An entry that is not a string counts as missing.
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == stage::Value::Type::STRING ? it->second.asString()
                                                                                 : std::string();
}
} // namespace

std::string ORVAppsLinks::getLink(std::string key) {
    // Read every time: nothing is cached.
    auto* files = stage::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("ORVAppsLinks.plist");
    const stage::ValueMap links = path.empty() ? stage::ValueMap() : files->getValueMapFromFile(path);

    // The key is lowered before any lookup, so keys in the file must be lower case to be found.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "all") return stringValue(links, "all_android");

    const std::string link = stringValue(links, key);
    const ORVBookModel* book = ORVCurrentBook::get();
    // Without a link there is nothing to mark: a bare query is no address.
    if (link.empty() || !book || key != book->getBookName()) return link;
    // For book "zandu", chapter "c2" and page 5 the link ends in "?pid=zandu_Ad&c=c2_5".
    return link + "?pid=" + book->getBookName() + "_Ad&c=" + book->getCurrentChapterName() + "_" +
           mstd::to_string(book->getCurrentPage());
}
