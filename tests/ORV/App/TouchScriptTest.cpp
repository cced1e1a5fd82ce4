#include "TouchScript.h"
#include "BookRunner.h"

#include <gtest/gtest.h>

TEST(TouchScript, ParsesLinesAndRefusesMalformedOnes) {
    TouchScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("# a swipe\nat 1.5 down 100 200\n\nat 1.6 move 50 200\nat 1.7 up 10 200\n", error));
    EXPECT_TRUE(script.due(1.0).empty());
    auto due = script.due(1.65);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].phase, ScriptedTouch::Phase::Down);
    EXPECT_EQ(due[1].point, stage::Vec2(50, 200));
    EXPECT_EQ(script.due(5).size(), 1u);
    EXPECT_TRUE(script.finished());

    for (const char* bad :
         {"at 1 tap 1 2", "at x down 1 2", "down 1 2", "at 1 down 1", "at 1 down 1 2 3", "at -1 up 1 2"}) {
        TouchScript s;
        EXPECT_FALSE(s.parse(bad, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

TEST(TouchScript, CommandLineOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--headless", "--device", "iphone", "--frames", "10"}, true},
        {{"--frame", "384x512", "--seconds", "2.5", "--answer-alerts", "negative"}, true},
        {{"--device", "android"}, false},
        {{"--frames", "0"}, false},
        {{"--frame", "big"}, false},
        {{"--writable"}, false},
        {{"--what"}, false},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("orv-book")};
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        BookRunOptions options;
        std::string message;
        EXPECT_EQ(BookRunner::parseArguments(static_cast<int>(argv.size()), argv.data(), options, message),
                  c.ok)
            << c.args[0] << " " << message;
    }
}
