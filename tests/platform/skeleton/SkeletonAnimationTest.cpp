/*
 * Drives skeleton nodes through a test engine and checks animation, hit boxes, lookups, listeners
 * and cached loading from outside. A Harness is alive whenever a node is made. Where frames
 * matter, the node must be a child of the running scene for harness.step to move it; the tests of
 * pose and bounds skip the scene and call update directly. Nodes come either from makeNode, which
 * has no atlas, or from createWithJsonFile, which goes through the shared cache.
 */
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "skeleton/Atlas.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "stage/actions/ActionInterval.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "stage/testing/Harness.h"

using namespace skeleton;
using skeleton::test::fixture;
using stage::testing::Harness;

namespace {

// state.json without an atlas: nothing to draw, everything else works.
SkeletonAnimation* makeNode(const char* file = "state.json") {
    SkeletonJson json(nullptr);
    SkeletonData* data = json.readSkeletonDataFile(fixture(file));
    if (!data) return nullptr;
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
    // The reader hands over a reference that the caller must give back. The node goes on using the
    // data after this release, so it has to hold its own.
    data->release();
    return node;
}

// Reads the bone's local angle, which is what the timelines write. The result of findBone is used
// unchecked, so the skeleton must have a bone named "a".
float rotationA(SkeletonAnimation* node) {
    return node->findBone("a")->rotation;
}

TEST(SkeletonAnimation, AnimatesWhileRunningAgainAfterReAddingAndNotWhilePaused) {
    Harness harness;
    stage::Scene* scene = stage::Scene::create();
    harness.runScene(scene);
    // The scene's reference goes away when the node is removed, and the node is stepped both
    // before and after that. This reference keeps it alive throughout.
    stage::RefPtr<SkeletonAnimation> keep(makeNode());
    SkeletonAnimation* node = keep.get();
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->setAnimation(0, "idle", true));
    // Not in the scene: nothing moves.
    harness.step(5);
    EXPECT_FLOAT_EQ(rotationA(node), 0);
    scene->addChild(node);
    harness.step(30);
    // Baseline for the checks below. They expect larger values later, so "idle" must keep raising
    // the angle over the 45 steps that count: 30 here, 10 after re-adding and 5 after resuming.
    float moved = rotationA(node);
    EXPECT_GT(moved, 3);

    // Removal with clean-up drops the node's update; entering again brings it back.
    node->removeFromParentAndCleanup(true);
    harness.step(10);
    EXPECT_FLOAT_EQ(rotationA(node), moved);
    scene->addChild(node);
    harness.step(10);
    EXPECT_GT(rotationA(node), moved);

    node->pause();
    // Taken after pause, so the 20 steps that follow must leave exactly this value.
    float paused = rotationA(node);
    harness.step(20);
    EXPECT_FLOAT_EQ(rotationA(node), paused);
    node->resume();
    harness.step(5);
    EXPECT_GT(rotationA(node), paused);
}

TEST(SkeletonAnimation, IsRecognisableAndTakesActions) {
    Harness harness;
    stage::Scene* scene = stage::Scene::create();
    harness.runScene(scene);
    SkeletonAnimation* node = makeNode();
    ASSERT_TRUE(node);
    stage::Node* plain = stage::Node::create();
    EXPECT_TRUE(SkeletonAnimation::isSkeletonAnimation(node));
    EXPECT_FALSE(SkeletonAnimation::isSkeletonAnimation(plain));
    // Null is a valid question with the answer false, so callers need no check of their own.
    EXPECT_FALSE(SkeletonAnimation::isSkeletonAnimation(nullptr));
    EXPECT_EQ(dynamic_cast<SkeletonAnimation*>(static_cast<stage::Node*>(node)), node);

    scene->addChild(node);
    node->runAction(stage::MoveBy::create(0.5f, {100, 0}));
    // One second is twice the length of the move, so the action has finished and x has gone from 0
    // to 100.
    harness.stepSeconds(1.0);
    EXPECT_NEAR(node->getPosition().x, 100, 1e-3);
}

TEST(SkeletonAnimation, BoundingBoxFollowsThePoseAndTheNodeTransform) {
    Harness harness;
    // twobone: arm quad 50 x 10 centred 25 along the arm at (10, 0); hand 8 x 8 at (60, 0).
    SkeletonAnimation* node = makeNode("twobone.json");
    ASSERT_TRUE(node);
    struct Row {
        float x, y, scaleX, scaleY;
        stage::Rect box;
    };
    // The expected boxes follow from the setup pose. The arm spans x 10 to 60 and y -5 to 5, the
    // hand x 56 to 64 and y -4 to 4, so together they give 10 to 64 by -5 to 5, or 54 x 10. Scaled
    // by 2 and moved to (100, 50), the left edge is 100 + 2 * 10 = 120 and the bottom 50 - 2 * 5 =
    // 40. With scaleX -1 the span becomes 100 - 64 = 36 to 90; the width stays positive.
    const Row rows[] = {
        {0, 0, 1, 1, {10, -5, 54, 10}},
        {100, 50, 2, 2, {120, 40, 108, 20}},
        {100, 50, -1, 1, {36, 45, 54, 10}}, // flipped: mirrored about the node's position
        {0, 0, 1, -0.5f, {10, -2.5f, 54, 5}},
    };
    for (const Row& row : rows) {
        node->setPosition({row.x, row.y});
        node->setScale(row.scaleX, row.scaleY);
        stage::Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), row.box.getMinX(), 1e-3) << row.scaleX;
        EXPECT_NEAR(box.getMinY(), row.box.getMinY(), 1e-3) << row.scaleX;
        EXPECT_NEAR(box.size.width, row.box.size.width, 1e-3) << row.scaleX;
        EXPECT_NEAR(box.size.height, row.box.size.height, 1e-3) << row.scaleX;
    }
    // The pose moves the box: the arm straight up after "linear" ends.
    node->setPosition({0, 0});
    // Undoes the negative scale left by the last row, which would otherwise distort the box
    // measured below.
    node->setScale(1);
    node->setAnimation(0, "linear", false);
    // The node is in no scene, so time is passed by hand. The animation is not looped, so it holds
    // its last pose instead of wrapping to the start. In the setup pose the two edges checked
    // below were at 10 and 5.
    node->update(1.0f);
    stage::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 25, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 64, 1e-3);
}

TEST(SkeletonAnimation, FindsBonesSlotsSkinsAndBoundingBoxes) {
    Harness harness;
    SkeletonJson json(nullptr);
    stage::RefPtr<SkeletonData> data = json.readSkeletonData(R"({
      "bones": [ { "name": "root" }, { "name": "ref", "parent": "root", "x": 30, "y": 40 } ],
      "slots": [ { "name": "hit", "bone": "ref", "attachment": "hit_ojo" } ],
      "skins": { "default": { "hit": { "hit_ojo": { "type": "boundingbox", "vertexCount": 3,
                                                     "vertices": [0,0, 10,0, 0,10] } } },
                 "gato": {} }
    })",
                                                             "inline.json");
    ASSERT_TRUE(data);
    // The RefPtr took a reference of its own on top of the one the reader handed over; this gives
    // the reader's back and leaves the RefPtr in charge.
    data->release();
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data.get());
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->findBone("ref"));
    // World values are read before any update, so creating the node must already have computed the
    // pose.
    EXPECT_FLOAT_EQ(node->findBone("ref")->getWorldX(), 30);
    EXPECT_FLOAT_EQ(node->findBone("ref")->getWorldY(), 40);
    EXPECT_TRUE(node->findSlot("hit"));
    EXPECT_EQ(node->findBone("none"), nullptr);
    EXPECT_TRUE(node->setSkin("gato"));
    EXPECT_FALSE(node->setSkin("perro"));
    // The triangle (0,0), (10,0), (0,10) hangs on a bone at (30, 40). The point (32, 42) is (2, 2)
    // in bone space, and 2 + 2 < 10 puts it inside. The point (39, 49) below is (9, 9): within the
    // enclosing square but past the slanted edge. The box is found although the skin "gato" has no
    // attachments, because it comes from the default skin.
    BoundingBoxAttachment* box = node->getBoundingBoxAttachmentAt({32, 42});
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getName(), "hit_ojo");
    EXPECT_EQ(node->getBoundingBoxAttachmentAt({39, 49}), nullptr);
    EXPECT_EQ(node->findAnimation("x"), nullptr);

    // A bone written between frames shows in the next pose.
    node->findBone("ref")->x = 50;
    // World values are recomputed here from the local ones. No animation is set, so nothing
    // overwrites the new x first.
    node->update(1.0f / 60);
    EXPECT_FLOAT_EQ(node->findBone("ref")->getWorldX(), 50);
}

TEST(SkeletonAnimation, ListenerMayRemoveTheNodeDuringItsOwnUpdate) {
    Harness harness;
    stage::Scene* scene = stage::Scene::create();
    harness.runScene(scene);
    SkeletonAnimation* node = makeNode();
    ASSERT_TRUE(node);
    TrackEntry* tap = node->setAnimation(0, "tap", false);
    int ends = 0;
    // Removing the node with clean-up from inside its update may drop the last reference to it.
    // After the step only the counter and the scene are looked at, never the node.
    node->setTrackEndListener(tap, [&](TrackEntry*) {
        ++ends;
        node->removeFromParentAndCleanup(true);
    });
    scene->addChild(node);
    harness.stepSeconds(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST(SkeletonAnimation, LoadsThroughTheCacheAndFailsCleanly) {
    Harness harness;
    skeleton::test::TempDir dir;
    std::string hero = skeleton::test::copyHero(dir);
    SkeletonAnimation* node =
        SkeletonAnimation::createWithJsonFile(hero + "hero.json", hero + "hero.atlas", 1.0f);
    ASSERT_TRUE(node);
    EXPECT_FLOAT_EQ(node->getSkeletonData()->width, 420);
    EXPECT_TRUE(harness.logs().lines().empty());
    // Each failed load returns null and logs one line, which makes the two lines counted at the
    // end. The check above for an empty log ensures that the successful load added none.
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(hero + "nothing.json", hero + "hero.atlas"), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile(hero + "hero.json", hero + "nothing.atlas"), nullptr);
    EXPECT_EQ(harness.logs().lines().size(), 2u);
}

} // namespace

namespace {

// The temporary folder outlives both harnesses, so the same paths are loaded twice under two
// engines.
TEST(SkeletonAnimation, CachedAtlasIsReloadedWhenTheEngineIsMadeAnew) {
    skeleton::test::TempDir dir;
    std::string hero = skeleton::test::copyHero(dir);
    const void* first = nullptr;
    {
        Harness harness;
        SkeletonAnimation* node =
            SkeletonAnimation::createWithJsonFile(hero + "hero.json", hero + "hero.atlas");
        ASSERT_TRUE(node);
        // Kept only to compare within this block. After the harness is gone the address could be
        // used again, so the second half compares textures instead.
        first = node->getSkeletonData();
        EXPECT_EQ(
            SkeletonAnimation::createWithJsonFile(hero + "hero.json", hero + "hero.atlas")->getSkeletonData(),
            first);
    }
    Harness harness;
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(hero + "hero.json", hero + "hero.atlas");
    ASSERT_TRUE(node);
    Atlas* atlas = node->getSkeletonData()->getAtlas();
    auto* texture = dynamic_cast<stage::Texture2D*>(atlas->getPages()[0]->texture.get());
    ASSERT_TRUE(texture);
    // The page's texture must be the one registered in the current texture cache. An atlas kept
    // over from the first engine would still point to a texture this cache does not know.
    EXPECT_EQ(stage::TextureCache::getInstance()->getTextureForKey(texture->getPath()), texture);
}

} // namespace
