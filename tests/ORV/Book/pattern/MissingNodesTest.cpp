// Every page and view class of these chapters in a scene that holds only its root (a view alone
// under a text page): it enters, runs, takes a tap and a drag, and logs each node it looked for,
// once, and nothing else of its own.

#include "../StoryFixture.h"
#include "Book/alone/View_alone_P2_scene.h"
#include "Book/alone/View_alone_P4_bug.h"
#include "Book/alone/View_alone_P4_room.h"
#include "Book/alone/View_alone_P5_cape.h"
#include "Book/alone/View_alone_P5_cloud.h"
#include "Book/dorado/View_dorado_P2_warrior.h"
#include "Book/dorado/View_dorado_P4_dementor.h"
#include "Book/dorado/View_dorado_P5_clouds.h"
#include "Book/dorado/View_dorado_P5_crow.h"
#include "Book/dorado/View_dorado_P5_skull.h"
#include "Book/dorado/View_dorado_P5_warrior.h"
#include "Pages/ORVReaders.h"
#include "stage/io/FileUtils.h"

#include <gtest/gtest.h>

#include <set>

using orvtest::Story;
using stage::Vec2;

namespace {
// One row of the table. cls names the class put into the scene and also the prefix of its log
// lines. An empty missing list means that the class must report no missing node at all. With view
// set, the class is placed as a child of a page and not as the root.
struct Case {
    std::string cls;
    std::string chapter; // the reader's position, so the page finds its text
    int page;
    std::vector<std::string> missing; // the paths the class looks for
    std::string custom = "";          // a view's custom property
    bool view = false;
};

// The table is a static inside the function, built on the first call, so it is ready however early
// the test framework asks for its size or its names.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"cover_p1", "cover", 1, {"background", "camafeo"}},
        {"cover_p2", "cover", 2, {}},
        {"alone_p1", "alone", 1, {}},
        {"alone_p2", "alone", 2, {"background", "fogRight", "fogLeft"}},
        {"alone_p3",
         "alone",
         3,
         {"pageHolder", "frogRect", "bottle", "bottleRect", "bottlePlayground", "pupils"}},
        {"alone_p4",
         "alone",
         4,
         {"pageHolder", "maskContainer", "bug", "image", "bugRect", "sun1", "sun2", "room"}},
        {"alone_p5", "alone", 5, {"background", "clouds", "nodeGridPH"}},
        {"alone_p5iPhone", "alone", 5, {}},
        {"sketchbook_p1", "sketchbook", 1, {"background"}},
        {"sketchbook_p14", "sketchbook", 14, {}},
        {"dorado_p1", "dorado", 1, {}},
        {"dorado_p2", "dorado", 2, {"background/dayBackground"}},
        {"dorado_p3", "dorado", 3, {}},
        {"dorado_p4", "dorado", 4, {"background/fog", "background"}},
        {"dorado_p5", "dorado", 5, {"parallaxContainer"}},
        {"credits_p1", "credits", 1, {"textPH", "background/pendulum"}},
        {"credits_p2",
         "credits",
         2,
         {"background", "maskContainer", "parallaxContainer", "wend1", "wend2", "tw", "fb", "pi", "tb"}},
        {"View_alone_P2_scene", "alone", 2, {"grass"}, "", true},
        {"View_alone_P4_bug", "alone", 4, {"bugRect"}, "", true},
        {"View_alone_P4_room", "alone", 4, {}, "", true},
        {"View_alone_P5_cape", "alone", 5, {}, "", true},
        {"View_alone_P5_cloud", "alone", 5, {}, "", true},
        {"View_dorado_P2_warrior", "dorado", 2, {}, "", true},
        {"View_dorado_P4_dementor", "dorado", 4, {}, "espectro", true},
        {"View_dorado_P5_clouds", "dorado", 5, {}, "nubes", true},
        {"View_dorado_P5_crow", "dorado", 5, {"leftPosition"}, "", true},
        {"View_dorado_P5_skull", "dorado", 5, {}, "", true},
        {"View_dorado_P5_warrior", "dorado", 5, {}, "", true},
    };
    return all;
}

// Writes the scene as JSON under a .csb name in the writable folder and returns the path for show.
// A failed write is reported here, but the path is still returned, so the caller's assertion on
// show is what ends the test.
std::string writeScene(Story& story, const std::string& name, const std::string& json) {
    const std::string path = story.run.h.writablePath() + name + ".csb";
    EXPECT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(json, path));
    return path;
}
} // namespace

// The parameter is an index into cases() and not the row itself, so a row added to the table
// becomes a test without further changes.
class StoryLookupOfClass : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StoryLookupOfClass, InASceneOfItsRootAloneLogsEachMissingNodeOnceAndGoesOn) {
    {
        const Case& c = cases()[GetParam()];
        SCOPED_TRACE(c.cls);
        Story story;
        // The views' readers, which their pages would have registered.
        ORVReaders::add<View_alone_P2_scene, View_alone_P4_bug, View_alone_P4_room, View_alone_P5_cape,
                        View_alone_P5_cloud, View_dorado_P2_warrior, View_dorado_P4_dementor,
                        View_dorado_P5_clouds, View_dorado_P5_crow, View_dorado_P5_skull,
                        View_dorado_P5_warrior>();
        // The reader's position must be set before the scene is shown, since the page looks up its
        // text by it.
        story.run.moveTo(c.chapter, c.page);
        // A view hangs under a cover_p2 page, whose own row expects no missing nodes. A page class
        // is itself the root, with no children.
        const std::string json =
            c.view ? R"({"version": 1, "root": {"class": "cover_p2", "name": "page", "children": [
                         {"class": ")" +
                         c.cls + R"(", "name": "view", "position": [768, 400], "custom": ")" + c.custom +
                         R"("}]}})"
                   : R"({"version": 1, "root": {"class": ")" + c.cls + R"(", "name": "page"}})";
        // Cleared after the move and just before the scene is shown, so lines from the setup do
        // not count.
        story.logs().clear();
        ASSERT_NE(story.run.show(writeScene(story, c.cls, json)), nullptr);
        if (c.view) {
            ASSERT_NE(story.node("view"), nullptr);
        }
        story.seconds(2);
        // The tap and the drag run the touch handlers too, which must also cope with the nodes
        // that are not there.
        story.tap(Vec2(700, 900));
        story.run.h.drag(Vec2(200, 300), Vec2(600, 700), 20);
        story.seconds(1);

        // Multisets keep duplicates, so a node reported twice fails the comparison, which a plain
        // set would hide. For cover_p1 exactly two lines are expected: cover_p1: no node
        // 'background' and cover_p1: no node 'camafeo'.
        std::multiset<std::string> expected, logged;
        for (const std::string& path : c.missing)
            expected.insert(c.cls + ": no node '" + path + "'");
        for (const std::string& line : story.logs().lines()) {
            // The colon belongs to the prefix: without it, alone_p5 would also match lines that
            // begin with alone_p5iPhone. Lines of other classes are left out of the comparison.
            if (line.rfind(c.cls + ":", 0) == 0) logged.insert(line);
            // This applies to every line, whichever class wrote it: none may mention
            // SkeletonAnimation.
            EXPECT_EQ(line.find("SkeletonAnimation"), std::string::npos) << line;
        }
        EXPECT_EQ(logged, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(TheClassesOfTheseChapters, StoryLookupOfClass,
                         ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The class name becomes the end of the test's name. The framework
                             // needs these to be unique, so a class can have only one row in the
                             // table.
                             return cases()[info.param].cls;
                         });

// Here the node exists under the right name but has the wrong type: a plain Node for the room, a
// Sprite for the parallax. The message must then name the expected class as well, to tell this
// apart from a node that is absent.
TEST(StoryLookup, ANodeOfAnotherClassIsNamedWithTheClassLookedFor) {
    struct Case {
        std::string chapter;
        int page;
        std::string json;
        std::string line;
    };
    const Case cases[] = {
        {"alone", 4,
         R"({"version": 1, "root": {"class": "alone_p4", "name": "page", "custom": "iphone", "children": [
            {"class": "Node", "name": "pageHolder", "children": [{"class": "Node", "name": "room"}]}]}})",
         "alone_p4: no node 'room' of class View_alone_P4_room"},
        {"dorado", 5,
         R"({"version": 1, "root": {"class": "dorado_p5", "name": "page", "children": [
            {"class": "Sprite", "name": "parallaxContainer"}]}})",
         "dorado_p5: no node 'parallaxContainer' of class ORVParallax2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Story story;
        story.run.moveTo(c.chapter, c.page);
        story.logs().clear();
        ASSERT_NE(story.run.show(writeScene(story, c.chapter, c.json)), nullptr);
        story.seconds(1);
        story.tap(Vec2(768, 1024));
        // Only this one line is counted, because these small scenes lack other nodes that the page
        // also reports. Exactly one means that neither the second of running nor the tap repeats
        // it.
        EXPECT_EQ(story.logs().count(c.line), 1u);
    }
}
