/*
 * Checks how the static SkeletonCache shares, trims and refuses entries, mostly by counting them.
 * The cache outlives a single test, so each test clears it first. Atlases are kept by path, and
 * skeleton data also depends on the scale. Whether an entry is unused depends on who still holds
 * it, so the pool is drained before trimming is checked.
 */
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonCache.h"
#include "skeleton/SkeletonData.h"

using namespace skeleton;
using skeleton::test::fixture;
using skeleton::test::LogCapture;
using skeleton::test::TempDir;

namespace {

TEST(SkeletonCache, ParsesEachFileOnceAndSharesIt) {
    SkeletonCache::clear();
    TempDir dir;
    std::string hero = skeleton::test::copyHero(dir);
    LogCapture log;
    SkeletonData* first = SkeletonCache::getSkeletonData(hero + "hero.json", hero + "hero.atlas", 1.0f);
    ASSERT_TRUE(first);
    SkeletonData* again = SkeletonCache::getSkeletonData(hero + "hero.json", hero + "hero.atlas", 1.0f);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->getAtlas(), SkeletonCache::getAtlas(hero + "hero.atlas"));
    // Another scale is other data over the same atlas.
    SkeletonData* scaled = SkeletonCache::getSkeletonData(hero + "hero.json", hero + "hero.atlas", 0.5f);
    EXPECT_NE(scaled, first);
    EXPECT_EQ(scaled->getAtlas(), first->getAtlas());
    EXPECT_EQ(SkeletonCache::getAtlasCount(), 1);
    EXPECT_EQ(SkeletonCache::getSkeletonDataCount(), 2);
    EXPECT_TRUE(log.lines.empty());
    // References still waiting in the pool would make the entries look used. After this, only the
    // RefPtr below decides what stays.
    skeleton::test::drainPool();

    // In use: kept by removeUnused.
    stage::RefPtr<SkeletonData> held = first;
    // The scaled data has no holder and goes, while the held one stays and keeps the atlas they
    // shared.
    SkeletonCache::removeUnused();
    EXPECT_EQ(SkeletonCache::getSkeletonDataCount(), 1);
    EXPECT_EQ(SkeletonCache::getAtlasCount(), 1);
    held.reset();
    // One call empties both counts, so the data must let go of its atlas before the atlas is
    // judged unused.
    SkeletonCache::removeUnused();
    EXPECT_EQ(SkeletonCache::getSkeletonDataCount(), 0);
    EXPECT_EQ(SkeletonCache::getAtlasCount(), 0);
}

TEST(SkeletonCache, KeepsOnlyAFewUnusedEntries) {
    SkeletonCache::clear();
    TempDir dir;
    LogCapture quiet; // the atlas has no page picture
    dir.write("a.atlas", "p.png\nr\n  xy: 0, 0\n  size: 1, 1\n");
    // Every file name is new, so no load can be answered by an earlier entry. An empty object is
    // enough for a skeleton to load.
    for (int i = 0; i < SkeletonCache::KEEP_UNUSED + 5; ++i)
        ASSERT_TRUE(SkeletonCache::getSkeletonData(dir.write("s" + std::to_string(i) + ".json", "{}"),
                                                   dir.path + "/a.atlas", 1.0f));
    skeleton::test::drainPool();
    // The next load trims the oldest unused ones.
    ASSERT_TRUE(SkeletonCache::getSkeletonData(dir.write("last.json", "{}"), dir.path + "/a.atlas", 1.0f));
    // With N for KEEP_UNUSED, N + 6 files have been loaded by now: N + 5 in the loop and one after
    // it. Only N entries may remain.
    EXPECT_EQ(SkeletonCache::getSkeletonDataCount(), SkeletonCache::KEEP_UNUSED);
    SkeletonCache::clear();
}

TEST(SkeletonCache, FailuresAreNotCachedAndAreLogged) {
    SkeletonCache::clear();
    TempDir dir;
    std::string hero = skeleton::test::copyHero(dir);
    LogCapture log;
    // Both files are absent, yet the logged line is expected to name the atlas: it is loaded
    // first, and its failure ends the attempt.
    EXPECT_EQ(SkeletonCache::getSkeletonData(dir.path + "/x.json", dir.path + "/x.atlas", 1.0f), nullptr);
    // Valid JSON with a wrong type for "bones", so the failure comes from the skeleton reader
    // while the atlas itself loads.
    std::string broken = dir.write("b.json", "{\"bones\": 1}");
    EXPECT_EQ(SkeletonCache::getSkeletonData(broken, hero + "hero.atlas", 1.0f), nullptr);
    EXPECT_EQ(SkeletonCache::getSkeletonDataCount(), 0);
    // Stops the test when the count is wrong, because the next two lines index into the list.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("x.atlas"), std::string::npos);
    EXPECT_NE(log.lines[1].find("b.json"), std::string::npos);
    skeleton::test::drainPool();
    SkeletonCache::clear();
}

} // namespace
