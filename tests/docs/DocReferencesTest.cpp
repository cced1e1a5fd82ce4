// The newcomer's documents name only what exists: every path, class and member they put in
// backticks is checked against the repository.

#include "DocReferences.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {
fs::path sourceRoot() {
    const char* root = std::getenv("ORV_SOURCE_DIR");
    return root ? fs::path(root) : fs::current_path();
}

const DocReferences& references() {
    static const DocReferences index(sourceRoot());
    return index;
}
} // namespace

TEST(DocReferences, TheDocumentsNameOnlyWhatExists) {
    for (const char* document : {"docs/ARCHITECTURE.md", "README.md"}) {
        std::vector<DocProblem> problems;
        ASSERT_TRUE(references().checkFile(sourceRoot() / document, problems)) << document;
        for (const DocProblem& p : problems)
            ADD_FAILURE() << document << ":" << p.line << ": `" << p.reference << "`: " << p.problem;
    }
}

TEST(DocReferences, WhatIsCheckedAndWhatIsLeftAlone) {
    struct Case {
        const char* reference;
        bool reported;
    };
    const Case cases[] = {
        {"platform/stage/loader/FORMAT.md", false},
        {"platform/stage/loader/", false},
        {"platform/stage/loader/NOFORMAT.md", true},
        {"ScenesDeclarations.cpp", false}, // a bare file name, found anywhere
        {"NoSuchFile.cpp", true},
        {"tests/ORV/<area>/", false}, // a pattern: the folder before it must exist
        {"tests/NOWHERE/<area>/", true},
        {"build/app/orv-book", false}, // the build tree is not in the repository
        {"ORVManager::turnForwardPage", false},
        {"ORVManager::turnSideways", true},
        {"ORVStoryPage::update", false}, // defined inside its class
        {"NoClass::update", true},
        {"stage::Director", false},
        {"ORVManager", false},
        {"ORVNoManager", true},
        {"SHOW_ALL", false}, // a constant, not a class
        {"registerReaders()", false},
        {"neverCalledAnywhere()", true},
        {"cmake --preset default", false}, // commands are not checked
        {"onEnter", false},
    };
    for (const Case& c : cases) {
        const auto problems = references().check(std::string("A line with `") + c.reference + "` in it.\n");
        EXPECT_EQ(!problems.empty(), c.reported) << c.reference;
    }
}

TEST(DocReferences, ProblemsCarryTheirLineAndCodeBlocksAreSkipped) {
    const std::string markdown = "`README.md`\n"
                                 "```\n"
                                 "`no/such/file` inside a code block\n"
                                 "```\n"
                                 "then `no/such/file` and `ORVManager::noSuchTurn` on line five\n";
    const auto problems = references().check(markdown);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 5);
    EXPECT_EQ(problems[0].reference, "no/such/file");
    EXPECT_EQ(problems[1].reference, "ORVManager::noSuchTurn");
}
