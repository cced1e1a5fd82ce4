/*
 * Runs SceneCheck over fixture files and compares the issues it reports. A checker is first told
 * which classes exist, from a class list or by scanning sources for reader registrations, and
 * where resources live; only then is it given a folder or a file. Issues come back as a list, and
 * an empty list means that nothing was found.
 */
#include "LoaderFixture.h"

#include "stage/loader/SceneCheck.h"

#include <algorithm>

using namespace stage;

class SceneFileCheck : public LoaderFixture {
protected:
    // The alias declared below can be used here because member function bodies are compiled as if
    // they followed the whole class.
    std::string folder() const {
        return Harness::sourceDir() + "/tests/platform/stage/loader/fixtures/checked";
    }
    using Harness = stage::testing::Harness;
};

TEST_F(SceneFileCheck, ReportsEachFaultWithFileAndNodePath) {
    SceneCheck check;
    ASSERT_TRUE(check.readClassList(folder() + "/classes.txt"));
    check.addResourceRoot(folder());
    std::size_t files = 0;
    std::vector<std::string> lines;
    for (const auto& issue : check.checkFolder(folder(), &files))
        lines.push_back(issue.toString());
    EXPECT_EQ(files, 2u);
    // The comparison is exact, so order and count matter as well as wording. The file clean.csb
    // lies in the same folder and must add no line. A repeated action tag is reported at one node
    // and names the other that holds it.
    const std::vector<std::string> expected{
        "faults.csb: page: unknown field \"colour\" for class \"Node\"",
        "faults.csb: page/known: field \"opacity\" must be an integer of 0..255",
        "faults.csb: timeline: unknown field \"loop\"",
        "faults.csb: page/background: missing file \"pictures/absent.png\" (field \"file\")",
        "faults.csb: page/prefab: missing nested scene file \"prefabs/absent.csb\" (field \"file\")",
        "faults.csb: page/view: no reader is registered for class \"View_unknown\"",
        "faults.csb: page/view: action tag 12 is also on page/background",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(SceneFileCheck, SourcesThatRegisterAReaderMakeItsClassKnown) {
    const std::string sources = harness->writablePath() + "src";
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(sources));
    // The sources are only scanned as text and need not compile. They cover two ways to register:
    // a string literal passed to registerReader, and a template argument list that continues on
    // the next line.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        "void f() { stage::SceneLoader::registerReader(\"View_knownReader\", &R::getInstance); }\n"
        "void g() { ORVReaders::add<View_listed,\n ORVOther>(); }\n",
        sources + "/Page.cpp"));
    SceneCheck check;
    check.addClassesRegisteredIn(sources);
    check.addResourceRoot(folder());
    EXPECT_TRUE(check.checkFile(folder() + "/clean.csb").empty());
    const std::string listed = sources + "/listed.csb";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        R"({"version": 1, "root": {"class": "View_listed", "name": "page",
            "children": [{"class": "ORVOther", "name": "other"}]}})",
        listed));
    EXPECT_TRUE(check.checkFile(listed).empty());
    SceneCheck bare;
    // A checker with no sources and no resource root finds one issue in the same file, which shows
    // that the empty result above comes from the set-up.
    ASSERT_EQ(bare.checkFile(folder() + "/clean.csb").size(), 1u);
}
