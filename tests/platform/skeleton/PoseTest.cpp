/*
 * Checks the numbers that a posed skeleton produces: bone positions under different key curves,
 * the effect of transform modes, slot and skin changes, and bounding boxes. The tests load data
 * from a fixture or from inline JSON, build a Skeleton on it, then apply an animation or write
 * local values. World values follow local ones only after updateWorldTransform(), so that call
 * comes between a change and the reading of a world position. The Skeleton is given a raw pointer
 * to its data, so each test keeps the RefPtr in scope for as long as the Skeleton.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonTestSupport.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Atlas.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonBounds.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using namespace skeleton;
using skeleton::test::fixture;

namespace {

// Returns null if the file could not be read, so callers assert on the result before they use it.
// On success the reference that came with the new object is released and the returned RefPtr is
// the owner.
stage::RefPtr<SkeletonData> load(const std::string& name, Atlas* atlas = nullptr) {
    SkeletonJson json(atlas);
    stage::RefPtr<SkeletonData> data = json.readSkeletonDataFile(fixture(name));
    if (data) data->release();
    return data;
}

// Ownership and the null result work as in load(), but the text is parsed directly and no atlas is
// used.
stage::RefPtr<SkeletonData> loadJson(const char* text) {
    SkeletonJson json(nullptr);
    stage::RefPtr<SkeletonData> data = json.readSkeletonData(text, "inline.json");
    if (data) data->release();
    return data;
}

// Arm at (10, 0) rotating 0 -> 90 and moving by (20, 10) over 1 s; the hand sits 50 along the arm.
TEST(Pose, TwoBonesFollowLinearSteppedAndBezierKeys) {
    struct Row {
        const char* animation;
        float time;
        float armX, armY, handX, handY;
    };
    // The hand is the arm position plus 50 times the cosine and sine of the angle. For "linear" at
    // 0.5 the arm is at (20, 5) and turned by 45 degrees, so the hand is at (20 + 35.355, 5 +
    // 35.355). The stepped row at 0.999 shows that the old key holds right up to the next one.
    const Row rows[] = {
        {"linear", 0.0f, 10, 0, 60, 0},
        {"linear", 0.5f, 20, 5, 55.355339f, 40.355339f},
        {"linear", 1.0f, 30, 10, 30, 60},
        {"stepped", 0.0f, 10, 0, 60, 0},
        {"stepped", 0.5f, 10, 0, 60, 0},
        {"stepped", 0.999f, 10, 0, 60, 0},
        {"stepped", 1.0f, 30, 10, 30, 60},
        // Control points (1/3, 0) and (2/3, 1): x(s) = s, y(s) = 3s^2 - 2s^3; translate stays linear.
        {"bezier", 0.0f, 10, 0, 60, 0},
        {"bezier", 0.25f, 15, 2.5f, 63.501563f, 14.649009f}, // 90 * 0.15625 = 14.0625 degrees
        {"bezier", 0.5f, 20, 5, 55.355339f, 40.355339f},
        {"bezier", 0.75f, 25, 7.5f, 37.149009f, 56.001563f}, // 75.9375 degrees
        {"bezier", 1.0f, 30, 10, 30, 60},
        // (0.5, 0) and (1, 1): at s = 1/2, x = 0.6875 and y = 1/2, so 45 degrees at t = 0.6875.
        {"easeout", 0.6875f, 10, 0, 45.355339f, 35.355339f},
    };
    stage::RefPtr<SkeletonData> data = load("twobone.json");
    ASSERT_TRUE(data);
    for (const Row& row : rows) {
        // New objects for each row, so the time counts from 0 and no pose carries over from the
        // row before.
        Skeleton skeleton(data.get());
        AnimationStateData stateData(data.get());
        AnimationState state(stateData);
        ASSERT_TRUE(state.setAnimation(0, row.animation, false));
        // One jump to the wanted time. The rows at 1.0 land on the end of a non-looping animation,
        // whose last pose still has to be applied.
        state.update(row.time);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        const Bone* arm = skeleton.findBone("arm");
        const Bone* hand = skeleton.findBone("hand");
        std::string where = std::string(row.animation) + " at " + std::to_string(row.time);
        EXPECT_NEAR(arm->getWorldX(), row.armX, 1e-3) << where;
        EXPECT_NEAR(arm->getWorldY(), row.armY, 1e-3) << where;
        EXPECT_NEAR(hand->getWorldX(), row.handX, 1e-3) << where;
        EXPECT_NEAR(hand->getWorldY(), row.handY, 1e-3) << where;
    }
}

TEST(Pose, TransformModesInheritTheirPartOfTheParent) {
    struct Row {
        const char* mode;
        float parentScaleY;
        float a, b, c, d;
    };
    // Parent: rotated 90 degrees, scale x 2 (and y 1 or -1). Child at (10, 0), no own transform.
    const Row rows[] = {
        {"normal", 1, 0, -1, 2, 0},
        {"onlyTranslation", 1, 1, 0, 0, 1},
        {"noRotationOrReflection", 1, 2, 0, 0, 1},
        {"noScale", 1, 0, -1, 1, 0},
        {"noScaleOrReflection", 1, 0, -1, 1, 0},
        {"normal", -1, 0, 1, 2, 0},
        {"noRotationOrReflection", -1, 2, 0, 0, 1},
        {"noScale", -1, 0, 1, 1, 0},
        {"noScaleOrReflection", -1, 0, -1, 1, 0},
    };
    for (const Row& row : rows) {
        // std::to_string writes the scale as 1.000000 or -1.000000, which JSON accepts as a
        // number.
        std::string json =
            std::string(R"({"bones": [{"name": "p", "rotation": 90, "scaleX": 2, "scaleY": )") +
            std::to_string(row.parentScaleY) + R"(}, {"name": "c", "parent": "p", "x": 10, "transform": ")" +
            row.mode + R"("}]})";
        stage::RefPtr<SkeletonData> data = loadJson(json.c_str());
        ASSERT_TRUE(data) << row.mode;
        Skeleton skeleton(data.get());
        skeleton.updateWorldTransform();
        // Bones keep the order of the JSON, where the parent is listed first, so index 1 is the
        // child.
        const Bone& c = skeleton.getBones()[1];
        std::string where = std::string(row.mode) + " scaleY " + std::to_string(row.parentScaleY);
        // The position is the same for all modes: the child's x of 10 is doubled by the parent's
        // scale and turned by 90 degrees to (0, 20). The mode changes only what the child inherits
        // besides its position.
        EXPECT_NEAR(c.worldX, 0, 1e-4) << where;
        EXPECT_NEAR(c.worldY, 20, 1e-4) << where;
        EXPECT_NEAR(c.a, row.a, 1e-4) << where;
        EXPECT_NEAR(c.b, row.b, 1e-4) << where;
        EXPECT_NEAR(c.c, row.c, 1e-4) << where;
        EXPECT_NEAR(c.d, row.d, 1e-4) << where;
    }
}

TEST(Pose, SetupPoseLookupsAndLocalWrites) {
    stage::RefPtr<SkeletonData> data = load("twobone.json");
    ASSERT_TRUE(data);
    Skeleton skeleton(data.get());
    ASSERT_TRUE(skeleton.findBone("hand"));
    EXPECT_EQ(skeleton.findBone("nope"), nullptr);
    EXPECT_EQ(skeleton.findSlot("nope"), nullptr);
    ASSERT_TRUE(skeleton.findSlot("arm"));
    EXPECT_EQ(skeleton.findSlot("arm")->getAttachmentName(), "arm");
    // Read before any call to updateWorldTransform(), so a new Skeleton must already have its
    // world transforms: 10 for the arm plus 50 along it.
    EXPECT_FLOAT_EQ(skeleton.findBone("hand")->getWorldX(), 60);

    // A bone the animation does not key keeps what the caller writes between frames.
    AnimationStateData stateData(data.get());
    AnimationState state(stateData);
    state.setAnimation(0, "easeout", true);
    // Only the local value changes here. It must survive three apply() calls and reaches the world
    // position with the update after the loop.
    skeleton.findBone("arm")->x = 40;
    for (int i = 0; i < 3; ++i) {
        state.update(0.1f);
        state.apply(skeleton);
    }
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(skeleton.findBone("arm")->getWorldX(), 40);
    Bone* hand = skeleton.findBone("hand");
    // Going to world space and back must give the same point, with the hand turned by its parent
    // at the time.
    stage::Vec2 back = hand->worldToLocal(hand->localToWorld({3, 4}));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 4, 1e-4);

    // Resets the local values, including the x written above. The world position follows only
    // after the next update.
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(skeleton.findBone("arm")->getWorldX(), 10);
}

TEST(Pose, SlotTimelinesSetAttachmentsColoursAndDrawOrder) {
    stage::RefPtr<SkeletonData> data = load("state.json");
    ASSERT_TRUE(data);
    const Animation* slots = data->findAnimation("slots");
    ASSERT_TRUE(slots);
    Skeleton skeleton(data.get());
    Slot* face = skeleton.findSlot("face");
    struct Row {
        float time;
        const char* attachment;
        float green;
        // Slot indices in drawing order: {1, 2, 0} means that slot 0 is drawn after the other two.
        std::vector<int> order;
    };
    // Green falls from 1 to 0 over one second, so each row expects 1 minus its time, while red
    // stays at 1.
    const Row rows[] = {
        {0.1f, "face", 0.9f, {0, 1, 2}},    // before the first attachment key: the setup attachment
        {0.45f, "blink", 0.55f, {1, 2, 0}}, // face moved 2 later in the order
        {0.55f, "face", 0.45f, {1, 2, 0}},
        {0.7f, "face", 0.3f, {0, 1, 2}}, // a key without offsets restores the setup order
        {0.9f, "", 0.1f, {0, 1, 2}},     // a null key hides the attachment
    };
    for (const Row& row : rows) {
        // The animation is applied directly, without an AnimationState. The rows share one
        // skeleton, so each call has to replace what the previous row left, such as the changed
        // order.
        slots->apply(skeleton, row.time, false);
        EXPECT_EQ(face->getAttachmentName(), row.attachment) << row.time;
        // The data was loaded without an atlas, and a named attachment must exist all the same.
        // Only the empty name goes with a null pointer.
        EXPECT_EQ(face->getAttachment() != nullptr, std::string(row.attachment) != "") << row.time;
        EXPECT_NEAR(face->color.g, row.green, 1e-5) << row.time;
        EXPECT_FLOAT_EQ(face->color.r, 1.0f);
        EXPECT_EQ(skeleton.getDrawOrder(), row.order) << row.time;
    }
    // The last row left the face hidden and its green low, so both values really have to be
    // restored.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(face->getAttachmentName(), "face");
    EXPECT_FLOAT_EQ(face->color.g, 1.0f);
}

TEST(Pose, SkinsSwitchAttachmentsByName) {
    stage::RefPtr<Atlas> atlas = Atlas::createFromFile(fixture("hero.atlas"), {});
    skeleton::test::drainPool();
    stage::RefPtr<SkeletonData> data = load("hero.json", atlas.get());
    ASSERT_TRUE(data);
    Skeleton skeleton(data.get());
    Slot* face = skeleton.findSlot("face");
    // The face exists only in the night skin.
    EXPECT_EQ(face->getAttachment(), nullptr);
    // An unknown skin is refused and leaves the current one as it was, here none.
    EXPECT_FALSE(skeleton.setSkin("day"));
    EXPECT_EQ(skeleton.getSkin(), nullptr);
    // Switching the skin also fills the face slot, with no separate call to setAttachment().
    ASSERT_TRUE(skeleton.setSkin("night"));
    ASSERT_TRUE(face->getAttachment());
    // The same object that the skin stores under the slot index and attachment name, not a copy.
    EXPECT_EQ(face->getAttachment(), data->findSkin("night")->getAttachment(face->getData().index, "face"));
    // Default-skin attachments stay.
    EXPECT_TRUE(skeleton.findSlot("body")->getAttachment());
    // An empty name is a valid request to clear the slot, unlike the unknown name below, which is
    // refused.
    EXPECT_TRUE(skeleton.setAttachment("body", ""));
    EXPECT_EQ(skeleton.findSlot("body")->getAttachment(), nullptr);
    EXPECT_FALSE(skeleton.setAttachment("body", "nothing"));
    EXPECT_TRUE(skeleton.setAttachment("body", "body"));
}

TEST(Pose, BoundsAndBoundingBoxHitTest) {
    // The triangle "big" lists plain x, y pairs. Each vertex of "small" takes five numbers
    // instead: the count of bones, the bone index, x, y and the weight. Its last two corners are
    // given in the space of bone b, where (10, -10) becomes (110, 10) and (10, 10) becomes (90,
    // 10).
    stage::RefPtr<SkeletonData> data = loadJson(R"({
      "bones": [ { "name": "root" }, { "name": "b", "parent": "root", "x": 100, "rotation": 90 } ],
      "slots": [ { "name": "big", "bone": "root", "attachment": "big" },
                 { "name": "small", "bone": "b", "attachment": "small" },
                 { "name": "quad", "bone": "b", "attachment": "quad" } ],
      "skins": { "default": {
        "big": { "big": { "type": "boundingbox", "vertexCount": 3, "vertices": [0,0, 200,0, 0,200] } },
        "small": { "small": { "type": "boundingbox", "vertexCount": 4,
                              "vertices": [1, 0, 90,-10, 1, 1, 0, 110,-10, 1, 1, 1, 10,-10, 1, 1, 1, 10,10, 1] } },
        "quad": { "quad": { "x": 0, "y": 0, "width": 20, "height": 40 } } } }
    })");
    ASSERT_TRUE(data);
    Skeleton skeleton(data.get());
    // The bounds are built from world positions, so this has to come before bounds.update().
    skeleton.updateWorldTransform();
    SkeletonBounds bounds;
    bounds.update(skeleton, true);
    // The quad is an ordinary drawn attachment and does not count as a hit polygon.
    ASSERT_EQ(bounds.getPolygonCount(), 2);
    // The point lies in both: the first in slot order wins.
    BoundingBoxAttachment* hit = bounds.containsPoint(100, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->getName(), "big");
    // The weighted square 90..110 x -10..10: two corners on the root, two on b (turned 90 at x 100).
    hit = bounds.containsPoint(95, -5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->getName(), "small");
    EXPECT_EQ(bounds.containsPoint(-50, -50), nullptr);
    EXPECT_TRUE(bounds.aabbContainsPoint(150, 10));
    // The box encloses both polygons: the left and upper limits come from the triangle, the lower
    // one from the square.
    EXPECT_NEAR(bounds.getAabb().getMinX(), 0, 1e-4);
    EXPECT_NEAR(bounds.getAabb().getMinY(), -10, 1e-4);
    EXPECT_NEAR(bounds.getAabb().getMaxY(), 200, 1e-4);

    // Drawn bounds: the quad turned 90 degrees at (100, 0) spans 40 x 20.
    stage::Rect box;
    // Bounding box attachments are not drawn, so they must not widen this box, although the
    // triangle reaches x 200. The 20 x 40 quad becomes 40 wide and 20 high, which gives 100 - 20
    // to 100 + 20 across.
    ASSERT_TRUE(skeleton.getBounds(box));
    EXPECT_NEAR(box.getMinX(), 80, 1e-4);
    EXPECT_NEAR(box.getMaxX(), 120, 1e-4);
    EXPECT_NEAR(box.getMinY(), -10, 1e-4);
    EXPECT_NEAR(box.getMaxY(), 10, 1e-4);
}

} // namespace
