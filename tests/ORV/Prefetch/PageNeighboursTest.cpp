// The pictures of the pages before and after the one read are decoded ahead and held; turning on
// lets go of what is no longer next to the reader.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Model/ORVBookModel.h"
#include "stage/loader/SceneLoader.h"
#include "stage/render/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using stage::SceneLoader;
using stage::TextureCache;

namespace {

void settle(orvtest::BookHarness& book) {
    for (int i = 0; i < 1000 && TextureCache::getInstance()->getPrefetchPendingCount() > 0; ++i) {
        book.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether every picture of that page's scene (of the current chapter) is held ahead.
bool allPrefetched(ORVManager* m, int page) {
    const std::vector<std::string> pictures = SceneLoader::picturesOf(m->scenePath(std::to_string(page)));
    if (pictures.empty()) return false;
    for (const std::string& p : pictures)
        if (!TextureCache::getInstance()->isPrefetched(p)) return false;
    return true;
}

TEST(PageNeighbours, AreDecodedAheadAndLetGoAsTheReaderMovesOn) {
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true, .frame = stage::Size(192, 256)});
    ORVManager* m = book.manager();
    ASSERT_NE(m, nullptr);
    m->turnToPage(12, 4, 0);
    ASSERT_TRUE(book.waitForPage());
    settle(book);
    EXPECT_TRUE(allPrefetched(m, 13));
    EXPECT_TRUE(allPrefetched(m, 11));

    m->turnForwardPage();
    ASSERT_TRUE(book.waitForPage());
    settle(book);
    EXPECT_EQ(book.position(), "amontillado 13");
    EXPECT_TRUE(allPrefetched(m, 14));
    EXPECT_TRUE(allPrefetched(m, 12));
    EXPECT_FALSE(allPrefetched(m, 11));
}

} // namespace
