// Property lists as the book reads them (XML or binary): the same bytes stand for the book
// description, the label strings, the app links and the deploy configuration, and each reader
// of the book takes its file.
#include "FuzzSupport.h"
#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "Utils/ORVAppsLinks.h"
#include "Utils/ORVConfig.h"
#include "Utils/ORVEmail.h"
#include "stage/io/PropertyList.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& h = orvfuzz::engine({orvfuzz::scratch() + "book/"});
    const stage::Value parsed = stage::PropertyList::parse(data, size, "fuzz input");
    // What parses must encode again and read back as the same value.
    std::string encoded;
    if (!parsed.isNull() && stage::PropertyList::serialize(parsed, stage::PropertyList::Format::Binary, encoded)) {
        const stage::Value again = stage::PropertyList::parse(encoded.data(), encoded.size(), "fuzz again");
        if (again != parsed) std::abort();
    }

    for (const char* name : {"Plist/BookModel-ipad.plist", "Plist/BookModel-iphone.plist",
                             "Plist/LabelStrings.plist", "ORVAppsLinks.plist", "ORVConfig.plist"})
        orvfuzz::writeInput(h.resourceRoot() + name, data, size);
    std::unique_ptr<ORVBookModel> book(ORVBookModel::create());
    ORVCurrentBook::set(book.get());
    for (int i = -1; i <= book->getNumberOfChapters(); ++i) {
        book->nameOfChapter(i);
        book->countPagesInChapter(i);
    }
    ORVAppsLinks::getLink(book->getBookName());
    ORVAppsLinks::getLink("all");
    ORVConfig::reload();
    ORVConfig::getString("siteRoot");
    ORVEmail::sendSocialShareEmail();
    ORVCurrentBook::set(nullptr);

    std::error_code ignored;
    std::filesystem::remove_all(h.writablePath() + "outbox", ignored);
    orvfuzz::endInput();
    return 0;
}
