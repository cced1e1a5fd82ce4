/*
 * Checks file lookup and file writing against real temporary folders. A name is resolved by trying
 * each search path in turn, with its resolution folders ahead of the plain one, and the answer is
 * cached until paths or orders change. The writing tests look at the folder's contents as well as
 * at the result, so leftover temporary files show up. The fixture starts every test from a new
 * FileUtils instance, because search paths, cache and writable path all live in that shared
 * object.
 */
#include "stage/io/FileUtils.h"

#include "TempFolder.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stage {
namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    // Destroying first drops whatever instance an earlier test left. The pointer kept here is
    // valid only until the next destroyInstance call.
    void SetUp() override {
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(root.path());
        files->setWritablePath(writable.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // The start-up layout: "res", the mounted path, the mounted path + "/res", the asset root.
    void useStartupPaths(const std::string& mounted) {
        files->addSearchPath("res");
        files->addSearchPath(mounted);
        files->addSearchPath(mounted + "/res");
        files->addSearchPath("file:///android_asset");
        files->setSearchResolutionsOrder({"resources-2x"});
    }

    // Three separate folders: the default resource root, a mounted path outside that root, and the
    // place for written files.
    test::TempFolder root;
    test::TempFolder mount;
    test::TempFolder writable;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, StartupSearchOrderVisitsEachPathWithItsResolutionFolderFirst) {
    std::string mounted = mount.path();
    mounted.pop_back(); // stored without the trailing "/"
    useStartupPaths(mounted);
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{"res", mounted, mounted + "/res", "file:///android_asset"}));
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{"resources-2x"});

    // Four folders with two candidates each. The default root is tried ahead of the listed entries
    // although it is not in the list, so the last entry, which names that same root, adds no
    // further path.
    const std::vector<std::string> expectedOrder = {
        root / "resources-2x/Plist/a.plist",      root / "Plist/a.plist",
        root / "res/resources-2x/Plist/a.plist",  root / "res/Plist/a.plist",
        mount / "resources-2x/Plist/a.plist",     mount / "Plist/a.plist",
        mount / "res/resources-2x/Plist/a.plist", mount / "res/Plist/a.plist",
    };
    for (const std::string& path : expectedOrder)
        test::writeFile(path, "x");
    // Removing the winner each time reveals the next path in the search order.
    for (const std::string& path : expectedOrder) {
        // The test does not purge between rounds, so a path found in the last round must not be
        // handed out again once its file is removed.
        EXPECT_EQ(files->fullPathForFilename("Plist/a.plist"), path);
        ASSERT_TRUE(files->removeFile(path));
    }
    EXPECT_EQ(files->fullPathForFilename("Plist/a.plist"), "");
}

TEST_F(FileUtilsTest, EmptyMountedPathMeansTheRootAndAnAbsoluteSlashRes) {
    useStartupPaths("");
    // An empty mounted path is kept as an entry, and appending "/res" to it gives an absolute path
    // and not the relative "res".
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{"res", "", "/res", "file:///android_asset"}));

    root.write("res/only-in-res.txt", "r");
    root.write("resources-2x/scaled.png", "2x");
    root.write("scaled.png", "1x");
    EXPECT_EQ(files->fullPathForFilename("only-in-res.txt"), root / "res/only-in-res.txt");
    EXPECT_EQ(files->fullPathForFilename("scaled.png"), root / "resources-2x/scaled.png");
    EXPECT_EQ(files->fullPathForFilename("missing.png"), "");
    EXPECT_EQ(files->getStringFromFile("missing.png"), "");
    EXPECT_TRUE(files->getDataFromFile("missing.png").isNull());
    // The value -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(files->getFileSize("missing.png"), -1);
}

TEST_F(FileUtilsTest, ResolutionFolderShadowsThePlainFileButNotAnEarlierSearchPath) {
    files->addSearchPath("res");
    files->setSearchResolutionsOrder({"resources-3x", "resources-2x"});
    root.write("res/resources-2x/img.png", "res-2x");
    root.write("res/img.png", "res");
    EXPECT_EQ(files->getStringFromFile("img.png"), "res-2x");
    root.write("res/resources-3x/img.png", "res-3x");
    // The new file was written without going through FileUtils, so the earlier answer could still
    // come from the cache.
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("img.png"), "res-3x");
    // A plain file under the root comes before anything under "res".
    root.write("img.png", "root");
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("img.png"), "root");
}

TEST_F(FileUtilsTest, ChangingPathsOrOrderClearsTheCache) {
    root.write("a/f.txt", "a");
    root.write("b/f.txt", "b");
    root.write("b/hd/f.txt", "b-hd");
    files->addSearchPath("a");
    EXPECT_EQ(files->fullPathForFilename("f.txt"), root / "a/f.txt");
    // The second argument puts the entry in front, so b now beats a for a name that was just
    // looked up and cached.
    files->addSearchPath("b", true);
    EXPECT_EQ(files->fullPathForFilename("f.txt"), root / "b/f.txt");
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->fullPathForFilename("f.txt"), root / "b/hd/f.txt");
    // Replaces the whole list. The "hd" order still applies, but a has no such folder, so its
    // plain file is found.
    files->setSearchPaths({"a"});
    EXPECT_EQ(files->fullPathForFilename("f.txt"), root / "a/f.txt");
}

TEST_F(FileUtilsTest, AssetPrefixNamesTheDefaultRoot) {
    root.write("BSO/MasterBank.bank", "bank");
    EXPECT_EQ(files->fullPathForFilename("file:///android_asset/BSO/MasterBank.bank"),
              root / "BSO/MasterBank.bank");
    EXPECT_EQ(files->getStringFromFile("file:///android_asset/BSO/MasterBank.bank"), "bank");
    EXPECT_TRUE(files->isFileExist("file:///android_asset/BSO/MasterBank.bank"));
    EXPECT_TRUE(files->isDirectoryExist("file:///android_asset/BSO"));
    // Without the "/" after the prefix the name must not be taken as one under the root.
    EXPECT_EQ(files->fullPathForFilename("file:///android_assetBSO/MasterBank.bank"), "");

    // As a search entry, with or without a trailing "/".
    root.write("sub/x.txt", "x");
    files->setSearchPaths({"file:///android_asset/sub/"});
    EXPECT_EQ(files->fullPathForFilename("x.txt"), root / "sub/x.txt");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndEntriesAreUsedAsTheyAre) {
    const std::string outside = mount.write("Images/pic.png", "p");
    EXPECT_EQ(files->fullPathForFilename(outside), outside);
    EXPECT_EQ(files->fullPathForFilename(mount / "Images/none.png"), "");
    EXPECT_TRUE(files->isAbsolutePath(outside));
    EXPECT_TRUE(files->isAbsolutePath("file:///android_asset/x"));
    EXPECT_FALSE(files->isAbsolutePath("Images/pic.png"));

    // Entries with and without trailing "/", names with a leading one: joined with one "/".
    files->setSearchPaths({mount.path()});
    EXPECT_EQ(files->fullPathForFilename("Images/pic.png"), outside);
    std::string noSlash = mount.path();
    noSlash.pop_back();
    files->setSearchPaths({noSlash});
    EXPECT_EQ(files->fullPathForFilename("Images/pic.png"), outside);
    // The root is passed without its final "/" and must come back with it.
    files->setDefaultResourceRootPath(root.path().substr(0, root.path().size() - 1));
    EXPECT_EQ(files->getDefaultResourceRootPath(), root.path());
}

TEST_F(FileUtilsTest, LookupsFromWorkerThreadsWhilePathsChange) {
    root.write("a/f.txt", "a");
    root.write("b/f.txt", "b");
    files->setSearchPaths({"a"});
    std::atomic<bool> stop{false};
    // Workers count their mismatches here, and the main thread checks the total once they have
    // been joined.
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                const std::string found = files->fullPathForFilename("f.txt");
                // Either folder is a right answer while the paths change. An empty result is not:
                // it would mean that a lookup saw the list half replaced.
                if (found != root / "a/f.txt" && found != root / "b/f.txt") ++bad;
                // Both files hold a single byte, so any other size means a failed or mixed read.
                if (files->getStringFromFile("f.txt").size() != 1) ++bad;
            }
        });
    for (int i = 0; i < 2000; ++i)
        files->setSearchPaths({i % 2 ? "a" : "b"});
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(FileUtilsTest, WritesAreBinarySafeAndLeaveNoTemporaryFile) {
    // The explicit length of 6 keeps the text from ending at the embedded zero byte.
    const std::string bytes("a\0b\xff\n\r", 6);
    const std::string path = writable / "blob.bin";
    ASSERT_TRUE(files->writeStringToFile(bytes, path));
    EXPECT_EQ(files->getStringFromFile(path), bytes);
    EXPECT_EQ(files->getFileSize(path), 6);

    Data data;
    data.copy("xyz", 3);
    ASSERT_TRUE(files->writeDataToFile(data, path));
    EXPECT_EQ(files->getDataFromFile(path), data);
    ASSERT_TRUE(files->writeStringToFile("", path));
    EXPECT_EQ(files->getFileSize(path), 0);
    // Listing the folder would reveal any temporary file left by the three writes.
    EXPECT_EQ(writable.list(), std::vector<std::string>{"blob.bin"});
}

TEST_F(FileUtilsTest, FailedWritesKeepTheOldFileAndRemoveTheTemporary) {
    const std::string path = writable / "keep.txt";
    ASSERT_TRUE(files->writeStringToFile("old contents", path));

    // A short write: the file size limit stops the write part-way (in a child, to keep the limit there).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the process at the size limit. Ignored, it lets the
        // write fail with an error that the code under test has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 4096 bytes written below exceed the 16 allowed, so the write cannot complete.
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool wrote = FileUtils::getInstance()->writeStringToFile(std::string(4096, 'n'), path);
        // Leaves without running destructors or exit handlers, which in this copy of the process
        // would otherwise delete the parent's temporary folders. Status 0 means that the write was
        // correctly reported as failed.
        _exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a short write reported success";
    EXPECT_EQ(files->getStringFromFile(path), "old contents");
    EXPECT_EQ(writable.list(), std::vector<std::string>{"keep.txt"});

    // A target that is a folder, and a folder that does not exist.
    ASSERT_TRUE(files->createDirectory(writable / "dir"));
    EXPECT_FALSE(files->writeStringToFile("x", writable / "dir"));
    EXPECT_FALSE(files->writeStringToFile("x", writable / "no/such/folder/f.txt"));
    EXPECT_EQ(writable.list(), (std::vector<std::string>{"dir", "keep.txt"}));
    // The failed write onto the folder must leave nothing inside it either.
    EXPECT_TRUE(writable.list("dir").empty());
}

TEST_F(FileUtilsTest, FoldersAreCreatedAndRemovedRecursively) {
    const std::string deep = writable / "banners/cache/images";
    EXPECT_FALSE(files->isDirectoryExist(deep));
    ASSERT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->createDirectory(deep)); // already there
    EXPECT_TRUE(files->isDirectoryExist(deep));
    ASSERT_TRUE(files->writeStringToFile("png", deep + "/a.png"));
    // A plain file stands at this path, so it can neither be created as a folder nor removed as
    // one.
    EXPECT_FALSE(files->createDirectory(deep + "/a.png"));
    EXPECT_FALSE(files->removeDirectory(deep + "/a.png"));

    // A link inside the removed folder is removed, not followed.
    const std::string precious = mount.write("precious.txt", "keep");
    // The link points at the mount folder, so a removal that followed it would delete the file
    // written there.
    ASSERT_EQ(::symlink(mount.path().c_str(), (writable / "banners/link").c_str()), 0);
    ASSERT_TRUE(files->removeDirectory(writable / "banners"));
    EXPECT_FALSE(files->isDirectoryExist(writable / "banners"));
    EXPECT_TRUE(files->isFileExist(precious));
    // Removing what is already gone counts as a failure, for folders here and for files below.
    EXPECT_FALSE(files->removeDirectory(writable / "banners"));

    ASSERT_TRUE(files->writeStringToFile("1", writable / "one.txt"));
    ASSERT_TRUE(files->renameFile(writable / "one.txt", writable / "two.txt"));
    EXPECT_FALSE(files->isFileExist(writable / "one.txt"));
    EXPECT_TRUE(files->removeFile(writable / "two.txt"));
    EXPECT_FALSE(files->removeFile(writable / "two.txt"));

    // Relative folder names are looked up through the search paths.
    root.write("res/Texts/es/t.png", "t");
    files->addSearchPath("res");
    EXPECT_TRUE(files->isDirectoryExist("Texts/es"));
    EXPECT_FALSE(files->isDirectoryExist("Texts/fr"));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgDataHomeThenHome) {
    // The fixture has set a writable path of its own, and only a new instance works out the
    // default.
    FileUtils::destroyInstance();
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because the setenv calls below may invalidate the pointer; afterwards the pointer
    // serves only to tell whether the variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), "/data/home/orv-book/");
    FileUtils::destroyInstance();
    // A relative value does not count, so the default falls back to the home folder.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/reader", 1);
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), "/home/reader/.local/share/orv-book/");
    FileUtils::getInstance()->setWritablePath("/elsewhere");
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), "/elsewhere/");

    // The environment is shared by the whole process, so later tests would otherwise see these
    // values. A variable that was unset before is unset again and not left empty.
    setenv("HOME", home.c_str(), 1);
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace stage
