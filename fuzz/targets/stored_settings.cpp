// The stored-settings file as the book finds it at start (after a crash, a full disk or an edit):
// read back by the settings, the book model takes its position from it, and a value set then must
// read back from the rewritten file.
#include "FuzzSupport.h"
#include "Model/ORVBookModel.h"
#include "stage/io/UserDefault.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& h = orvfuzz::engine();
    const std::string path = h.writablePath() + "UserDefault.xml";
    orvfuzz::writeInput(path, data, size);
    stage::UserDefault::destroyInstance();
    stage::UserDefault* settings = stage::UserDefault::getInstance();
    settings->setFilePath(path);

    std::unique_ptr<ORVBookModel> book(ORVBookModel::create());
    if (book->getCurrentChapter() < 1 || book->getCurrentChapter() > book->getNumberOfChapters() ||
        book->getCurrentPage() < 1 || book->getCurrentPage() > book->getCurrentChapterTotalPages())
        std::abort();
    for (const char* key : {"counterSession", "swipe", "music", "language", "playingFX", "isObbCreated",
                            "MountedPath", "campaign name", "campaign version", "can show campaign"}) {
        settings->getStringForKey(key);
        settings->getIntegerForKey(key);
        settings->getDoubleForKey(key);
    }
    const std::string language = settings->getStringForKey("language") + "x";
    if (!settings->setStringForKey("language", language)) std::abort();
    book->setCurrentPosition(book->getNumberOfChapters(), 1);

    stage::UserDefault::destroyInstance();
    settings = stage::UserDefault::getInstance();
    settings->setFilePath(path);
    if (settings->getStringForKey("language") != language ||
        settings->getIntegerForKey("currentChapter") != book->getNumberOfChapters())
        std::abort();
    orvfuzz::endInput();
    return 0;
}
