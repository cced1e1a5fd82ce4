/*
 * Checks the JSON reader from three sides: a full skeleton is read field by field, the same one is
 * read again at double scale, and a table of malformed documents must each give null and one log
 * line. Results come back as a reference the caller has to release, which the tests do once a
 * RefPtr holds the data. An atlas is passed where regions must be resolved; with a null atlas the
 * reader still loads skeletons.
 */
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "skeleton/Atlas.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using namespace skeleton;
using skeleton::test::fixture;
using skeleton::test::LogCapture;

namespace {

// Keeps the atlas alive together with the data whose attachments point to its regions. Members are
// destroyed in reverse order, so the data goes before the atlas.
struct Loaded {
    stage::RefPtr<Atlas> atlas;
    stage::RefPtr<SkeletonData> data;
};

// The scale goes to the reader alone; the atlas is loaded unscaled. If reading fails, data is
// null, so callers must check it before use.
Loaded loadHero(float scale = 1.0f) {
    Loaded l;
    l.atlas = Atlas::createFromFile(fixture("hero.atlas"), {});
    SkeletonJson json(l.atlas.get(), scale);
    l.data = json.readSkeletonDataFile(fixture("hero.json"));
    if (l.data) l.data->release();
    // Lets go of references still pending from loading, so that what is returned lives only
    // through the two RefPtrs.
    skeleton::test::drainPool();
    return l;
}

TEST(SkeletonJson, ReadsBonesSlotsSkinsAttachmentsEventsAnimations) {
    LogCapture log;
    Loaded l = loadHero();
    ASSERT_TRUE(l.data);
    EXPECT_TRUE(log.lines.empty());
    const SkeletonData& d = *l.data;
    EXPECT_EQ(d.version, "3.6.53");
    EXPECT_FLOAT_EQ(d.width, 420);
    EXPECT_FLOAT_EQ(d.height, 610);

    ASSERT_EQ(d.bones.size(), 5u);
    const BoneData* torso = d.findBone("torso");
    // A parent is stored as an index into the bone list, and 0 is the first bone.
    EXPECT_EQ(torso->parent, 0);
    EXPECT_FLOAT_EQ(torso->length, 120);
    EXPECT_FLOAT_EQ(torso->y, 80);
    EXPECT_FLOAT_EQ(torso->rotation, 90);
    EXPECT_FLOAT_EQ(d.findBone("root")->scaleX, 1);
    EXPECT_EQ(d.findBone("hat")->transformMode, TransformMode::NoRotationOrReflection);
    EXPECT_EQ(d.findBone("tail")->transformMode, TransformMode::OnlyTranslation);

    ASSERT_EQ(d.slots.size(), 6u);
    const SlotData* face = d.findSlot("face");
    EXPECT_EQ(face->bone, d.findBoneIndex("head"));
    EXPECT_EQ(face->blendMode, BlendMode::Additive);
    // Colour bytes become fractions of 255, so 128 gives about 0.502.
    EXPECT_FLOAT_EQ(face->color.g, 128.0f / 255);
    EXPECT_FLOAT_EQ(face->color.b, 0);
    EXPECT_EQ(d.findSlot("body")->attachmentName, "body");

    ASSERT_TRUE(d.defaultSkin);
    ASSERT_TRUE(d.findSkin("night"));
    // Attachments are looked up by slot index and name together. The cast gives null for another
    // attachment type, so the assertion below checks the type as well as the presence.
    auto* body =
        dynamic_cast<RegionAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("body"), "body"));
    ASSERT_TRUE(body);
    // Regions are shared with the atlas and not copied: the pointers must be equal.
    EXPECT_EQ(body->region, l.atlas->findRegion("body"));
    EXPECT_FLOAT_EQ(body->width, 140);
    // Named "face" inside, so the night skin's face uses that region.
    auto* night = dynamic_cast<RegionAttachment*>(d.findSkin("night")->getAttachment(face->index, "face"));
    ASSERT_TRUE(night);
    EXPECT_EQ(night->path, "face");
    EXPECT_FLOAT_EQ(night->x, 40);

    auto* hit =
        dynamic_cast<BoundingBoxAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("hit"), "hit"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->vertexCount, 4);
    EXPECT_FALSE(hit->isWeighted());

    auto* cape = dynamic_cast<MeshAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("cape"), "cape"));
    ASSERT_TRUE(cape);
    EXPECT_FALSE(cape->isWeighted());
    EXPECT_EQ(cape->triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(cape->hullLength, 4);
    // The cape region is all of its 16 x 16 page: uvs pass through.
    EXPECT_EQ(cape->uvs, cape->regionUVs);

    auto* weighted =
        dynamic_cast<MeshAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("skin"), "skin"));
    ASSERT_TRUE(weighted);
    EXPECT_TRUE(weighted->isWeighted());
    EXPECT_EQ(weighted->vertexCount, 3);
    // For each vertex the list holds a bone count and then that many bone indices: {1, 0}, {2, 0,
    // 4} and {1, 4}. That makes three vertices with four influences in all. Each influence has x,
    // y and weight in vertices, hence the 12 values checked next.
    EXPECT_EQ(weighted->bones, (std::vector<int>{1, 0, 2, 0, 4, 1, 4}));
    EXPECT_EQ(weighted->vertices.size(), 12u);

    // Point and clipping attachments are read and dropped.
    EXPECT_EQ(d.defaultSkin->getAttachment(d.findSlotIndex("extra"), "ignored"), nullptr);

    ASSERT_EQ(d.events.size(), 1u);
    const Animation* idle = d.findAnimation("idle");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->getDuration(), 1.0f);
    // rotate, translate, scale, shear, attachment, colour, events, draw order; ik and deform are skipped.
    EXPECT_EQ(idle->getTimelines().size(), 8u);
    ASSERT_TRUE(idle->getEventTimeline());
    // The timeline's events carry their own values, and getName leads to the name of the declared
    // event.
    EXPECT_EQ(idle->getEventTimeline()->events[0].intValue, 1);
    EXPECT_EQ(idle->getEventTimeline()->events[0].getName(), "croak");
    EXPECT_EQ(d.findAnimation("run"), nullptr);
}

// Loads the same skeleton at scale 2 and compares it with the unscaled values: torso y goes from
// 80 to 160 and its length from 120 to 240. Angles and weights are not lengths and must stay as
// they are.
TEST(SkeletonJson, ScaleAppliesToLengthsPositionsSizesAndVertices) {
    Loaded l = loadHero(2.0f);
    ASSERT_TRUE(l.data);
    const SkeletonData& d = *l.data;
    EXPECT_FLOAT_EQ(d.findBone("torso")->y, 160);
    EXPECT_FLOAT_EQ(d.findBone("torso")->length, 240);
    EXPECT_FLOAT_EQ(d.findBone("torso")->rotation, 90);
    auto* body =
        static_cast<RegionAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("body"), "body"));
    EXPECT_FLOAT_EQ(body->x, 100);
    EXPECT_FLOAT_EQ(body->height, 440);
    // The influences lie one after another, three floats each. The first vertex has one (0 to 2)
    // and the second has two (3 to 5 and 6 to 8), so index 6 is an x and index 8 a weight.
    auto* weighted =
        static_cast<MeshAttachment*>(d.defaultSkin->getAttachment(d.findSlotIndex("skin"), "skin"));
    // x, y, weight of the second bone of the second vertex: positions doubled, weight kept.
    EXPECT_FLOAT_EQ(weighted->vertices[6], 20);
    EXPECT_FLOAT_EQ(weighted->vertices[8], 0.5f);
    const Timeline& translate = d.findAnimation("idle")->getTimelines()[1];
    // The timeline is picked by position, so its type is confirmed before its values are read.
    ASSERT_EQ(translate.type, TimelineType::Translate);
    EXPECT_FLOAT_EQ(translate.values[3], 8);
}

TEST(SkeletonJson, ReadsSkinsWrittenAsAnArray) {
    const char* json = R"({
      "bones": [ { "name": "root" } ],
      "slots": [ { "name": "s", "bone": "root", "attachment": "a" } ],
      "skins": [ { "name": "default", "attachments": { "s": { "a": { "width": 4, "height": 4 } } } },
                 { "name": "red", "attachments": { "s": { "a": { "width": 8, "height": 8 } } } },
                 { "name": "empty" } ]
    })";
    // Without an atlas, region attachments still load. With one, a region that is not found is an
    // error, as a case in the malformed table shows.
    SkeletonJson reader(nullptr);
    stage::RefPtr<SkeletonData> data = reader.readSkeletonData(json, "array.json");
    ASSERT_TRUE(data);
    data->release();
    // The skin without "attachments" counts too; the key is optional.
    ASSERT_EQ(data->skins.size(), 3u);
    ASSERT_TRUE(data->defaultSkin);
    // There is a single slot, so its index is 0. Both skins use the same slot and attachment name,
    // and the width 8 tells the red one from the default, which has 4.
    auto* red = static_cast<RegionAttachment*>(data->findSkin("red")->getAttachment(0, "a"));
    EXPECT_FLOAT_EQ(red->width, 8);
}

// Each document breaks one rule. The reader must return null, log a single line that names the
// source and the reason, and give the same reason through getError.
TEST(SkeletonJson, MalformedFilesGiveNullAndOneLineWithTheReason) {
    // The name only labels a failing case. The reason is a part of the expected message, not the
    // whole of it. A null json stands for the deeply nested text built below the table.
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    };
    // Some rows depend on counts. Three uv pairs allow triangle indices 0 to 2, so 3 is out of
    // range. Weighted vertices are written as bone count, then bone, x, y and weight: [1, 5, 0, 0,
    // 1] names bone 5 where only bone 0 exists. The same five values with index 0 fill one vertex,
    // so a vertexCount of 2 runs out of values, and a trailing 9 is left over when the count is 1.
    // A draw order offset of 5 leaves a list of one slot.
    const Case cases[] = {
        {"not json", "{ bones: ", "JSON error at offset"},
        {"empty", "", "JSON error"},
        {"array root", "[]", "not an object"},
        {"deep nesting", nullptr, "JSON error"},
        {"bones not array", R"({"bones": {}})", "\"bones\" is not an array"},
        {"bone without name", R"({"bones": [ {} ]})", "\"name\" is missing"},
        {"bone name number", R"({"bones": [ {"name": 3} ]})", "is not a string"},
        {"unknown parent", R"({"bones": [ {"name": "a", "parent": "b"} ]})", "parent \"b\""},
        {"parent after child", R"({"bones": [ {"name": "a", "parent": "b"}, {"name": "b"} ]})",
         "listed before"},
        {"duplicate bone", R"({"bones": [ {"name": "a"}, {"name": "a"} ]})", "defined twice"},
        {"bad transform", R"({"bones": [ {"name": "a", "transform": "wobbly"} ]})", "unknown transform"},
        {"string number", R"({"bones": [ {"name": "a", "x": "1"} ]})", "\"x\" is not a number"},
        {"huge number", R"({"bones": [ {"name": "a", "x": 1e300} ]})", "out of range"},
        {"slot bone missing", R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "b"} ]})",
         "bone \"b\" not found"},
        {"bad colour",
         R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "a", "color": "ffzz00ff"} ]})",
         "bad colour"},
        {"bad blend",
         R"({"bones": [ {"name": "a"} ], "slots": [ {"name": "s", "bone": "a", "blend": "lighten"} ]})",
         "unknown blend"},
        {"skin slot missing", R"({"bones": [ {"name": "a"} ], "skins": { "default": { "nope": {} } }})",
         "slot not found"},
        {"skins wrong type", R"({"skins": 3})", "neither an object nor an array"},
        {"attachment type", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"x": {"type": "sprite"}}}}})",
         "unknown attachment type"},
        {"region missing in atlas", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"nothere": {}}}}})",
         "region \"nothere\" not found"},
        {"triangle out of range", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "cape", "uvs": [0,0, 1,0, 1,1],
            "triangles": [0,1,3], "vertices": [0,0, 1,0, 1,1]}}}}})",
         "triangle index out of range"},
        {"odd uvs", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "cape", "uvs": [0,0,1],
            "triangles": [], "vertices": []}}}}})",
         "odd number of uvs"},
        {"weighted bone out of range", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": 1,
            "vertices": [1, 5, 0, 0, 1]}}}}})",
         "bone index out of range"},
        {"weighted too short", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": 2,
            "vertices": [1, 0, 0, 0, 1]}}}}})",
         "too few vertex values"},
        {"weighted too long", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": 1,
            "vertices": [1, 0, 0, 0, 1, 9]}}}}})",
         "do not match"},
        {"negative vertex count", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertexCount": -3, "vertices": []}}}}})",
         "bad vertex count"},
        {"vertex not number", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
            "skins": {"default": {"s": {"b": {"type": "boundingbox", "vertices": [0, "x"]}}}}})",
         "not a number"},
        {"animation bone missing", R"({"animations": {"a": {"bones": {"ghost": {}}}}})", "bone not found"},
        {"keys not array",
         R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": {}}}}}})",
         "is not an array"},
        {"keys out of order", R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": [
            {"time": 1, "angle": 0}, {"time": 0.5, "angle": 2}]}}}}})",
         "out of time order"},
        {"short curve", R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": [
            {"time": 0, "curve": [0.1, 0.2]}]}}}}})",
         "4 numbers"},
        {"unknown curve", R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": [
            {"time": 0, "curve": "wiggly"}]}}}}})",
         "unknown curve"},
        {"event not declared", R"({"animations": {"a": {"events": [{"time": 0, "name": "boom"}]}}})",
         "event \"boom\" not found"},
        {"event int not integer", R"({"events": {"e": {}}, "animations": {"a": {"events": [
            {"time": 0, "name": "e", "int": 1.5}]}}})",
         "not an integer"},
        {"draw order slot missing", R"({"animations": {"a": {"drawOrder": [{"time": 0, "offsets": [
            {"slot": "q", "offset": 1}]}]}}})",
         "slot \"q\" not found"},
        {"draw order out of range", R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "animations": {"a": {"drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 5}]}]}}})",
         "out of range"},
        {"slot timeline missing slot", R"({"animations": {"a": {"slots": {"q": {}}}}})", "slot not found"},
        {"attachment key not object", R"({"bones": [{"name": "b"}], "slots": [{"name": "s", "bone": "b"}],
            "animations": {"a": {"slots": {"s": {"attachment": [3]}}}}})",
         "is not an object"},
    };
    // A hundred thousand open brackets: the parser has to report an error here and not recurse
    // until the stack runs out.
    std::string deep(100000, '[');
    // The mesh rows name the region "cape" and must get past the region lookup to reach the fault
    // they are about, so a real atlas is needed.
    stage::RefPtr<Atlas> atlas = Atlas::createFromFile(fixture("hero.atlas"), {});
    skeleton::test::drainPool();
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one line covers this case alone. The reader
        // is new as well, which keeps getError free of earlier messages.
        LogCapture log;
        SkeletonJson reader(atlas.get());
        // The two branches have different types, so the result is a std::string. The null pointer
        // is tested first and never converted.
        SkeletonData* data = reader.readSkeletonData(c.json ? c.json : deep, "broken.json");
        EXPECT_EQ(data, nullptr) << c.name;
        // Reached with data only when a malformed document was accepted; the reference is given
        // back so that the failed case does not leak too.
        if (data) data->release();
        // Ends the whole test on a wrong count, because the checks below read the first line.
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find("broken.json"), std::string::npos) << c.name;
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << c.name << ": " << log.lines[0];
        EXPECT_NE(reader.getError().find(c.reason), std::string::npos) << c.name;
    }
    LogCapture log;
    SkeletonJson reader(nullptr);
    // A file that cannot be read follows the same rule as bad content: null and one line with its
    // name.
    EXPECT_EQ(reader.readSkeletonDataFile(fixture("none.json")), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("none.json"), std::string::npos);
}

// Every section may be absent or empty: a document with no bones loads, and so does an animation
// with no timelines. None of these may log anything.
TEST(SkeletonJson, MinimalDocumentsLoad) {
    for (const char* json : {"{}", R"({"skeleton": {}, "bones": [], "animations": {}})",
                             R"({"bones": [{"name": "r"}], "animations": {"still": {}}})"}) {
        LogCapture log;
        SkeletonJson reader(nullptr);
        stage::RefPtr<SkeletonData> data = reader.readSkeletonData(json, "small.json");
        // Must come before the release, which would otherwise be called through a null pointer.
        ASSERT_TRUE(data) << json;
        data->release();
        EXPECT_TRUE(log.lines.empty());
    }
}

} // namespace
