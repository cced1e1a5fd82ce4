/*
 * Checks the settings store from plain defaults up to a writer process killed in the middle of its
 * work. Each test has its own writable folder, and a program restart is imitated by destroying the
 * UserDefault singleton and asking for it again, so what is read afterwards has to come from the
 * file. The failure tests put a damaged file or an impossible path in the way, then check return
 * values, stored values and log lines together.
 */
#include "stage/io/UserDefault.h"

#include "TempFolder.h"
#include "stage/io/FileUtils.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stage {
namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        UserDefault::destroyInstance();
        // Set before a test first asks for the settings, whose file path is then under this
        // folder.
        FileUtils::getInstance()->setWritablePath(writable / "data");
    }
    void TearDown() override {
        // The settings go first, while the FileUtils they were used with still exists.
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
    }
    // Pointers obtained before this call are no longer valid; callers continue with the returned
    // one.
    static UserDefault* restart() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    test::TempFolder writable;
    test::LogCapture logs;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaults) {
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), writable / "data/UserDefault.xml");
    EXPECT_EQ(settings->getStringForKey("campaign name"), "");
    EXPECT_EQ(settings->getIntegerForKey("campaign version"), 0);
    EXPECT_FALSE(settings->getBoolForKey("can show campaign"));
    EXPECT_EQ(settings->getDoubleForKey("x"), 0.0);
    EXPECT_EQ(settings->getStringForKey("language", "en"), "en");
    EXPECT_EQ(settings->getIntegerForKey("currentPage", 3), 3);
    EXPECT_TRUE(settings->getBoolForKey("music", true));
    EXPECT_FLOAT_EQ(settings->getFloatForKey("volume", 0.5f), 0.5f);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(settings->getFilePath())); // reads write nothing
}

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    UserDefault* settings = UserDefault::getInstance();
    ASSERT_TRUE(settings->setBoolForKey("music", true));
    ASSERT_TRUE(settings->setBoolForKey("playingFX", false));
    ASSERT_TRUE(settings->setIntegerForKey("currentPage", -12));
    // Neither 0.1f nor 0.1 is exact in binary, and both are compared with plain equality after the
    // restart, so the stored text must carry enough digits for each type.
    ASSERT_TRUE(settings->setFloatForKey("volume", 0.1f));
    ASSERT_TRUE(settings->setDoubleForKey("precise", 0.1));
    ASSERT_TRUE(settings->setStringForKey("language", "es"));
    ASSERT_TRUE(settings->setStringForKey("MountedPath", ""));
    ASSERT_TRUE(settings->setStringForKey("gone", "soon"));
    ASSERT_TRUE(settings->deleteValueForKey("gone"));
    settings->flush();

    settings = restart();
    EXPECT_TRUE(settings->getBoolForKey("music"));
    // The default is the opposite of the stored value, so this passes only if false was really
    // read.
    EXPECT_FALSE(settings->getBoolForKey("playingFX", true));
    EXPECT_EQ(settings->getIntegerForKey("currentPage"), -12);
    EXPECT_EQ(settings->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(settings->getDoubleForKey("precise"), 0.1);
    EXPECT_EQ(settings->getStringForKey("language"), "es");
    // A stored empty string is a value and wins over the default; a missing key would give
    // "unset".
    EXPECT_EQ(settings->getStringForKey("MountedPath", "unset"), "");
    EXPECT_EQ(settings->getStringForKey("gone", "deleted"), "deleted");
    // A stored text of another type gives the caller's default.
    EXPECT_EQ(settings->getIntegerForKey("language", 7), 7);
    EXPECT_TRUE(settings->getBoolForKey("language", true));
}

TEST_F(UserDefaultTest, AnyKeyAndValueTextRoundTrips) {
    // Each text serves as a key and as a value. Several cannot stand in XML as they are: a zero or
    // control character, bytes that are not UTF-8, and a carriage return before a line feed, which
    // a parser would normalise.
    const std::vector<std::string> texts = {"campaign name",
                                            "<entry key=\"x\"/>&amp;",
                                            "  spaced  ",
                                            "line\nbreak\r\nand\ttab",
                                            "ñandú 語",
                                            std::string("nul\0byte", 8),
                                            "\x01\x7f control",
                                            "\xff\xfe not utf-8",
                                            "",
                                            "]]>"};
    UserDefault* settings = UserDefault::getInstance();
    // Every key holds the next text and the last wraps round: with ten texts, key 9 holds text 0.
    // A key mixed up with its own value would therefore show.
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(settings->setStringForKey(texts[i], texts[(i + 1) % texts.size()]));

    settings = restart();
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(settings->getStringForKey(texts[i], "absent"), texts[(i + 1) % texts.size()]) << i;
}

TEST_F(UserDefaultTest, ACorruptFileReadsAsEmptyIsKeptAsideAndTheNextSetRewritesIt) {
    const std::string path = UserDefault::getInstance()->getFilePath();
    // The file is replaced behind the running instance and stops inside an attribute value. The
    // restart that follows is what makes the settings read it.
    test::writeFile(path, "<userDefaultRoot><entry key=\"music\" value=\"tr");
    UserDefault* settings = restart();
    EXPECT_TRUE(settings->getBoolForKey("music", true));
    EXPECT_EQ(logs.countContaining("does not parse"), 1u);

    ASSERT_TRUE(settings->setIntegerForKey("counterSession", 5));
    // Parsing with pugixml directly checks the rewritten file without relying on the settings' own
    // reader.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str()));
    EXPECT_EQ(restart()->getIntegerForKey("counterSession"), 5);
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(path + ".corrupt"));
}

TEST_F(UserDefaultTest, AFailedWriteReturnsFalseAndKeepsThePreviousValue) {
    UserDefault* settings = UserDefault::getInstance();
    // A regular file stands where a folder is needed, so the write cannot succeed whatever
    // permissions the test runs with.
    const std::string blocked = writable / "blocked";
    test::writeFile(blocked, "a file where a folder should be");
    settings->setFilePath(blocked + "/UserDefault.xml");
    EXPECT_FALSE(settings->setStringForKey("language", "fr"));
    // The refused value must not linger in memory either: "none" shows that the key is still
    // absent.
    EXPECT_EQ(settings->getStringForKey("language", "none"), "none");
}

TEST_F(UserDefaultTest, SeveralIntegersAreStoredTogetherOrNotAtAll) {
    UserDefault* settings = UserDefault::getInstance();
    ASSERT_TRUE(settings->setIntegersForKeys({{"currentChapter", 3}, {"currentPage", 7}}));
    EXPECT_EQ(restart()->getIntegerForKey("currentChapter"), 3);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("currentPage"), 7);

    const std::string blocked = writable / "blocked";
    test::writeFile(blocked, "a file where a folder should be");
    // The restart above destroyed the instance this variable pointed to, so it is fetched again.
    settings = UserDefault::getInstance();
    settings->setFilePath(blocked + "/UserDefault.xml");
    EXPECT_FALSE(settings->setIntegersForKeys({{"currentChapter", 4}, {"currentPage", 1}}));
    // Under the new path neither key exists: not the refused 4 and 1, and not the 3 and 7 stored
    // in the earlier file.
    EXPECT_EQ(settings->getIntegerForKey("currentChapter", -1), -1);
    EXPECT_EQ(settings->getIntegerForKey("currentPage", -1), -1);
    EXPECT_TRUE(logs.countContaining("could not store \"currentChapter\", \"currentPage\"") == 1);
}

// A child sets values in a loop and reports each set that returned; it is killed at random
// moments. Every time, the file must parse and hold every reported value.
TEST_F(UserDefaultTest, KillingTheWriterAtAnyMomentLosesNoReturnedSet) {
    const std::string path = UserDefault::getInstance()->getFilePath();
    // A fixed seed repeats the same sequence of delays on every run, though the moment of the kill
    // still depends on scheduling.
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> delayMs(2, 40);
    int next = 0;
    int reportedTotal = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            UserDefault* settings = UserDefault::getInstance();
            for (int i = next; i < next + 100000; ++i) {
                // The counter is stored after its key, so a counter of i in the file means that
                // key i was stored before it.
                if (!settings->setStringForKey("key" + std::to_string(i), "value" + std::to_string(i)) ||
                    !settings->setIntegerForKey("counter", i))
                    _exit(2);
                // A direct write puts the number in the pipe at once, where it survives the kill;
                // a buffered stream could lose reports still held by the child.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            // _exit skips destructors and test teardown, which in the child would delete the
            // temporary folder the parent is still using.
            _exit(0);
        }
        // While the parent kept its own write end open, the reading loop below would never reach
        // end of file.
        close(fds[1]);
        // Wait for the first returned set, so a slow machine still kills mid-run, then at random.
        std::vector<int> reported;
        int value = 0;
        if (read(fds[0], &value, sizeof value) == sizeof value) reported.push_back(value);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that exited by itself, with 0, 2 or 3, was not killed mid-run and fails the
        // round.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed with status " << WEXITSTATUS(status);

        // Reports sent between the first read and the kill are still in the pipe; the loop ends
        // once they are drained.
        while (read(fds[0], &value, sizeof value) == sizeof value)
            reported.push_back(value);
        close(fds[0]);
        reportedTotal += static_cast<int>(reported.size());

        pugi::xml_document doc;
        if (FileUtils::getInstance()->isFileExist(path)) {
            ASSERT_TRUE(doc.load_file(path.c_str())) << "round " << round;
        }
        UserDefault* settings = restart();
        for (int i : reported)
            ASSERT_EQ(settings->getStringForKey("key" + std::to_string(i)), "value" + std::to_string(i));
        if (!reported.empty()) {
            // The kill may fall between storing the counter and reporting it, so the file can be
            // ahead: 57 reported last, 58 stored.
            EXPECT_GE(settings->getIntegerForKey("counter", -1), reported.back());
        }
        // Continues after the highest stored number. Without a counter the default is next - 1, so
        // next stays as it was.
        next = settings->getIntegerForKey("counter", next - 1) + 1;
        // Reading the settings again cleared what interrupted writes left.
        EXPECT_LE(writable.list("data").size(), 1u);
    }
    EXPECT_EQ(logs.countContaining("does not parse"), 0u);
    // Guards against a run in which no set was ever reported and the loops above checked nothing.
    EXPECT_GT(reportedTotal, 0);
}

} // namespace
} // namespace stage
