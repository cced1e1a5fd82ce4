/*
 * Feeds faulty scene text to SceneLoader and checks for a null result plus a log line that tells
 * what went wrong. A test writes its text with writeScene, hands the returned path to createNode
 * and, for most faults, to createTimeline, then searches the harness's log. That log gathers lines
 * until it is cleared, so a search can also match a line from an earlier call in the same test.
 * The later tests cover limits on size, node count and bytes read, where the text itself is well
 * formed.
 */
#include "LoaderFixture.h"

#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Node.h"

using namespace stage;

class MalformedFile : public LoaderFixture {};

TEST_F(MalformedFile, GivesNullAndALogLineNamingFileOffsetAndError) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // Well-formed JSON that nests 100000 arrays. The outermost value is an array too, yet the
    // expected message is about depth, so the depth limit has to be reported for it rather than
    // the wrong root type.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string deepNodes = [] {
        std::string s = "{\"root\":";
        // A level opens an object and its children array, so 300 levels plus the innermost node
        // and the outer object nest 602 deep. The closing loop must run as often as this one, or
        // the text would fail as truncated instead of too deep.
        for (int i = 0; i < 300; ++i)
            s += "{\"class\":\"Node\",\"children\":[";
        s += "{\"class\":\"Node\"}";
        for (int i = 0; i < 300; ++i)
            s += "]}";
        return s + "}";
    }();
    // Offsets count bytes from 0: the truncated text is 57 bytes long, so its error sits at the
    // end, and in trailing.csb byte 32 is the "e" of "extra". Faults in a field are located by
    // node path instead, as in "p/c". The values 1e300 and 1e39 are valid JSON numbers but exceed
    // the float range of about 3.4e38.
    const Case cases[] = {
        {"truncated.csb", R"({ "root": { "class": "Node", "children": [ { "class": "No)", "offset 57: "},
        {"empty.csb", "", "offset 0: "},
        {"garbage.csb", "\x01\x02 not json", "offset 0: "},
        {"trailing.csb", R"({ "root": { "class": "Node" } } extra)", "offset 32: "},
        {"array.csb", "[1, 2, 3]", "the document is not an object"},
        {"noroot.csb", R"({ "version": 1 })", "field \"root\" must be a node object"},
        {"noclass.csb", R"({ "root": { "name": "x" } })", "field \"class\" must be a non-empty string"},
        {"position.csb", R"({ "root": { "class": "Node", "position": "left" } })",
         "root: field \"position\" must be [x, y]"},
        {"opacity.csb", R"({ "root": { "class": "Node", "opacity": 300 } })", "field \"opacity\" must be"},
        {"child.csb",
         R"({ "root": { "class": "Node", "name": "p", "children": [ { "class": "Node", "name": "c", "tag": "7" } ] } })",
         "p/c: field \"tag\" must be an integer"},
        {"children.csb", R"({ "root": { "class": "Node", "children": [ 3 ] } })",
         "field \"children\" must be"},
        {"clip.csb",
         R"({ "root": { "class": "Node" }, "timeline": { "duration": 10, "clips": [ { "name": "a", "start": 5, "end": 20 } ] } })",
         "field \"end\" must be a frame of 0..duration"},
        {"track.csb",
         R"({ "root": { "class": "Node" }, "timeline": { "duration": 10, "tracks": [ { "actionTag": 1, "property": "opacity", "frames": [ { "frame": 1, "value": [1, 2] } ] } ] } })",
         "does not fit the track's property"},
        {"float.csb", R"({ "root": { "class": "Node", "rotation": 1e300 } })",
         "root: field \"rotation\" must be a number"},
        {"speed.csb", R"({ "root": { "class": "Node" }, "timeline": { "duration": 10, "speed": 1e39 } })",
         "field \"speed\" must be a number of 0 or more"},
        {"font.csb", R"({ "root": { "class": "Text", "text": "Boo", "fontSize": 60000 } })",
         "field \"fontSize\" must be a number above 0 and at most 1024"},
        {"deep.csb", deep, "nesting deeper than"},
        {"deepnodes.csb", deepNodes, "nesting deeper than"},
    };
    for (const Case& c : cases) {
        // Without this, a line logged for an earlier case could satisfy the search below.
        harness->logs().clear();
        const std::string path = writeScene(c.name, c.text);
        // Both entry points must refuse the file wherever the fault lies: createNode fails on a
        // bad clip, and createTimeline fails on a bad node.
        EXPECT_EQ(SceneLoader::createNode(path), nullptr) << c.name;
        EXPECT_EQ(SceneLoader::createTimeline(path), nullptr) << c.name;
        bool named = false;
        // File name and message must stand in the same line; the "named ||" keeps a match found
        // before later lines that don't fit.
        for (const std::string& line : harness->logs().lines())
            named =
                named || (line.find(c.name) != std::string::npos && line.find(c.logged) != std::string::npos);
        EXPECT_TRUE(named) << c.name << " did not log \"" << c.logged << "\"";
    }
}

TEST_F(MalformedFile, HugeDocumentIsRefusedBeforeParsing) {
    // A well-formed 50 MB document: far beyond any scene file.
    std::string text = R"({ "root": { "class": "Node", "name": ")";
    // The filler is one string value of 52428800 bytes, so size is the sole reason to refuse the
    // file; depth and node count stay tiny.
    text += std::string(50u * 1024u * 1024u, 'x');
    text += R"(" } })";
    const std::string path = writeScene("huge.csb", text);
    EXPECT_EQ(SceneLoader::createNode(path), nullptr);
    EXPECT_TRUE(harness->logs().contains("huge.csb\": offset 0: document larger than"));
}

// A missing file is reported in the same form as a parse error, with the path as the caller gave
// it and offset 0.
TEST_F(MalformedFile, MissingFileGivesNull) {
    EXPECT_EQ(SceneLoader::createNode("no/such/scene.csb"), nullptr);
    EXPECT_EQ(SceneLoader::createTimeline("no/such/scene.csb"), nullptr);
    EXPECT_TRUE(harness->logs().contains("\"no/such/scene.csb\": offset 0: file not found"));
}

TEST_F(MalformedFile, NestedFilesThatMultiplyAreRefused) {
    // Builds a scene whose root has `times` ProjectNode children that all point to the same file.
    // The separator is left out before the first child, since JSON allows no leading comma.
    auto nesting = [](const std::string& file, int times) {
        std::string text = R"({ "root": { "class": "Node", "children": [ )";
        for (int i = 0; i < times; ++i)
            text += std::string(i ? ", " : "") + R"({ "class": "ProjectNode", "file": ")" + file + R"(" })";
        return text + " ] } }";
    };
    // Each level nests the next one ten times over: a million nodes from six small files.
    const std::string single = writeScene("level6.csb", R"({ "root": { "class": "Node" } })");
    std::string next = single;
    // Files are written from the innermost outwards because a level needs the path of the one
    // below it. After the loop `next` is level0.csb, which would expand to 10^6 copies of
    // level6.csb.
    for (int level = 5; level >= 0; --level)
        next = writeScene("level" + std::to_string(level) + ".csb", nesting(next, 10));
    EXPECT_EQ(SceneLoader::createNode(next), nullptr);
    EXPECT_TRUE(harness->logs().contains("level"));
    EXPECT_TRUE(harness->logs().contains("the scene makes more than 2000 nodes"));

    // Few nodes, but a large file (10 MB of fields it ignores) read again and again.
    std::string padding;
    // 160 fields of 64000 bytes make about 10.2 MB. Three reads stay below the limit of 33554432
    // bytes and the fourth, at about 41 MB, passes it, so repeated reads of one file must be added
    // up.
    for (int i = 0; i < 160; ++i)
        padding += ", \"pad" + std::to_string(i) + "\": \"" + std::string(64000, 'x') + "\"";
    const std::string large = writeScene("large.csb", R"({ "root": { "class": "Node")" + padding + " } }");
    EXPECT_EQ(SceneLoader::createNode(writeScene("again.csb", nesting(large, 4))), nullptr);
    EXPECT_TRUE(harness->logs().contains("the scene reads more than 33554432 bytes of scene files"));

    // The next build starts afresh.
    Node* fine = SceneLoader::createNode(writeScene("fine.csb", nesting(single, 2)));
    ASSERT_NE(fine, nullptr);
    // Had the node or byte totals of the refused builds carried over, this small scene would have
    // been refused as well.
    EXPECT_EQ(fine->getChildrenCount(), 2u);
}
