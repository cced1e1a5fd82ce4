// Skeletons by name, the particle pre-warm and arithmetic helpers, frames by pattern, and the shake.

#include "BookHarness.h"
#include "ComponentFixture.h"
#include "Utils/FShake.h"
#include "Utils/ORVSpine.h"
#include "Utils/ORVSpriteSheet.h"
#include "Utils/ORVUtilities.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonCache.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Scene.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <cmath>

using skeleton::SkeletonAnimation;
using skeleton::SkeletonCache;
using stage::Vec2;

namespace {

// Loads skeletons by name from the demo book's resource root, then checks the small helpers around
// them: repeated updates, arithmetic, frame lookup, random ranges and the shake action. The
// Skeletons fixture passes these options to its harness and starts each test with an empty
// skeleton cache, so what a test finds cached is what it loaded. The Shake fixture needs a running
// scene instead, because its action only advances as the harness steps frames. The arithmetic,
// random range and clone tests run with no fixture.
stage::testing::HarnessOptions bookRoot() {
    stage::testing::HarnessOptions o;
    o.frameSize = stage::Size(64, 64);
    o.resourceRoot = orvtest::demoBookPath();
    return o;
}

// The member h is built before the constructor body runs, so the cache is cleared with a harness
// already up. Without the clear, atlases from an earlier test would be counted in this one.
class Skeletons : public ::testing::Test {
protected:
    Skeletons() : h(bookRoot()) { SkeletonCache::clear(); }
    stage::testing::Harness h;
};

// Each row gives the arguments and the two files that must come out of them. An empty atlasName or
// fileName means it is not given, and the paths then follow from the name.
TEST_F(Skeletons, ConventionalNamesLoadFromTheirChapterAndPageFolder) {
    const std::string dir = "Spines/valdemar/p10/";
    struct Case {
        std::string name, atlasName, fileName;
        float scale;
        std::string json, atlas;
        float expectedScale;
    } cases[] = {
        {"spine_valdemar_p10_circulo", "", "", 1.0f, dir + "spine_valdemar_p10_circulo.json",
         dir + "spine_valdemar_p10_circulo.atlas", 1.0f},
        {"spine_valdemar_p10_circulo", "", "", 0.5f, dir + "spine_valdemar_p10_circulo.json",
         dir + "spine_valdemar_p10_circulo.atlas", 0.5f},
        // Another atlas in the same folder; the data still follows the name.
        {"spine_valdemar_p10_circulo", "spine_valdemar_p10_fondo", "", 1.0f,
         dir + "spine_valdemar_p10_circulo.json", dir + "spine_valdemar_p10_fondo.atlas", 1.0f},
        // A file name wins over the name, and the scale is not applied.
        {"ignored", "", "valdemar/p10/spine_valdemar_p10_doctor", 2.0f,
         dir + "spine_valdemar_p10_doctor.json", dir + "spine_valdemar_p10_doctor.atlas", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.atlasName + " / " + c.fileName);
        SkeletonAnimation* node = ORVSpine::loadSpineNamed(c.name, c.scale, c.atlasName, c.fileName);
        ASSERT_NE(node, nullptr);
        // Compares pointers: the loader must have gone through the cache with the same pair of
        // files. The scale passed here is 1.0f for the 0.5 row too, since a requested scale is
        // expected on the node and not in the shared data.
        EXPECT_EQ(node->getSkeletonData(), SkeletonCache::getSkeletonData(c.json, c.atlas, 1.0f));
        EXPECT_FLOAT_EQ(node->getScale(), c.expectedScale);
        // The node comes back unattached, so the caller has to add it to a parent.
        EXPECT_EQ(node->getParent(), nullptr);
    }
    // The folder is made of the second and third parts of the name. What follows the page may hold
    // more underscores, as in ultimo_ladrillo, without changing the folder.
    EXPECT_EQ(ORVSpine::folderOfName("spine_commons_p0_stars"), "Spines/commons/p0/");
    EXPECT_EQ(ORVSpine::folderOfName("spine_amontillado_p21_ultimo_ladrillo"), "Spines/amontillado/p21/");
}

TEST_F(Skeletons, NamesOffTheConventionAndMissingFilesGiveNull) {
    // Each name breaks the pattern in its own way: too few parts, a page without its p, an empty
    // chapter, a p without a number, and an empty page.
    for (const char* name : {"spine", "spine_valdemar", "spine_valdemar_10_x", "spine__p10_x",
                             "spine_valdemar_p_x", "spine_valdemar_"}) {
        SCOPED_TRACE(name);
        // The log is emptied for each name so that the count of one below belongs to this call
        // alone.
        h.logs().clear();
        EXPECT_EQ(ORVSpine::loadSpineNamed(name, 1.0f, "", ""), nullptr);
        EXPECT_EQ(h.logs().count("ORVSpine: '" + std::string(name) + "' is not a skeleton name"), 1u);
    }
    // Both names are well formed, so these nulls come from the files: first the skeleton itself is
    // missing, then only the atlas asked for by name.
    EXPECT_EQ(ORVSpine::loadSpineNamed("spine_valdemar_p10_nothing", 1.0f, "", ""), nullptr);
    EXPECT_EQ(ORVSpine::loadSpineNamed("spine_valdemar_p10_circulo", 1.0f, "spine_valdemar_p10_nothing", ""),
              nullptr);
}

TEST_F(Skeletons, LoadsShareOneCachedAtlas) {
    SkeletonAnimation* a = ORVSpine::loadSpineNamed("spine_valdemar_p10_circulo", 1.0f, "", "");
    ASSERT_NE(a, nullptr);
    // Counted after the first load, so the check does not depend on how many atlases one skeleton
    // brings; the second load must add none.
    const int atlases = SkeletonCache::getAtlasCount();
    SkeletonAnimation* b = ORVSpine::loadSpineNamed("spine_valdemar_p10_circulo", 1.0f, "", "");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SkeletonCache::getAtlasCount(), atlases);
    EXPECT_EQ(a->getSkeletonData(), b->getSkeletonData());
}

// Records both the number of updates and the sum of their steps, which tells 400 steps of 0.1 s
// from one step of 40 s.
class CountingNode : public stage::Node {
public:
    static CountingNode* create() { return stage::createRef<CountingNode>(); }
    void update(float dt) override {
        ++calls;
        total += dt;
    }
    int calls = 0;
    double total = 0;
};

TEST_F(Skeletons, UpdateParticleRunsTheUpdateCountTimes) {
    // A count of zero or below gives no update at all.
    struct Case {
        int count;
        int calls;
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {400, 400}};
    for (const Case& c : cases) {
        CountingNode* node = CountingNode::create();
        ORVUtilities::updateParticle(node, c.count, 0.1f);
        EXPECT_EQ(node->calls, c.calls) << c.count;
        EXPECT_NEAR(node->total, c.calls * 0.1, 1e-4);
    }
    // A null node must be accepted quietly; getting past this line is the whole check.
    ORVUtilities::updateParticle(nullptr, 400, 0.1f);

    // 40 s of a 0.3 s burst: done and empty; 40 s of an endless fog: full of particles.
    auto* burst = stage::ParticleSystem::create("Particles/particula_scratch.plist");
    auto* fog = stage::ParticleSystem::create("Particles/valdemar_p25_fog.plist");
    ASSERT_TRUE(burst && fog);
    ORVUtilities::updateParticle(burst, 400, 0.1f);
    ORVUtilities::updateParticle(fog, 400, 0.1f);
    EXPECT_FALSE(burst->isActive());
    EXPECT_EQ(burst->getParticleCount(), 0);
    EXPECT_GT(fog->getParticleCount(), 0);

    // The count holds for each node in the list and is not shared out between them: three updates
    // each, not three in all.
    CountingNode* a = CountingNode::create();
    CountingNode* b = CountingNode::create();
    ORVUtilities::updateParticles({a, b}, 3, 0.5f);
    EXPECT_EQ(a->calls, 3);
    EXPECT_EQ(b->calls, 3);
}

// Neither helper clamps. A factor of 1.5 between 10 and 20 gives 10 + 1.5 * 10 = 25, and -5 on a
// range of 0 to 10 maps to -0.5. The target range may also run downwards, as from 200 to 100.
TEST(Utilities, Arithmetic) {
    EXPECT_FLOAT_EQ(ORVUtilities::lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(ORVUtilities::lerp(10, 20, 0), 10);
    EXPECT_FLOAT_EQ(ORVUtilities::lerp(10, 20, 1.5f), 25);
    EXPECT_FLOAT_EQ(ORVUtilities::mapValue(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(ORVUtilities::mapValue(0, 0, 10, 200, 100), 200);
    EXPECT_FLOAT_EQ(ORVUtilities::mapValue(-5, 0, 10, 0, 1), -0.5f);

    stage::Node* node = stage::Node::create();
    node->setContentSize(stage::Size(100, 40));
    node->setAnchorPoint(Vec2(0.5f, 0.25f));
    node->setScale(2);
    // Bounding box 200 x 80.
    const Vec2 p = ORVUtilities::getRelativePositionToAnchorPoint(node, Vec2(300, 50));
    // The anchor's offset inside the scaled box is taken off the point: 300 - 0.5 * 200 = 200 and
    // 50 - 0.25 * 80 = 30.
    EXPECT_FLOAT_EQ(p.x, 200);
    EXPECT_FLOAT_EQ(p.y, 30);
}

TEST_F(Skeletons, GetFramesLeavesOutNamesTheCacheLacks) {
    auto* cache = stage::SpriteFrameCache::getInstance();
    stage::SpriteFrame* one = stage::SpriteFrame::create("Images/paint.png", stage::Rect(0, 0, 4, 4));
    stage::SpriteFrame* three = stage::SpriteFrame::create("Images/paint.png", stage::Rect(4, 0, 4, 4));
    ASSERT_TRUE(one && three);
    cache->addSpriteFrame(one, "frame_01.png");
    cache->addSpriteFrame(three, "frame_03.png");
    // Only 01 and 03 are cached, so the numbers between and around them are passed over: the
    // result has two entries in rising order, with no null in the gap.
    const auto frames = ORVSpriteSheet::getFrames("frame_%02d.png", 4, 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], one);
    EXPECT_EQ(frames[1], three);
    // A name longer than 99 characters is cut, not overrun.
    EXPECT_TRUE(ORVSpriteSheet::getFrames((std::string(200, 'x') + "%d").c_str(), 2, 0).empty());
    // The frame cache is a shared instance, so the frames added here are taken out again before
    // another test looks there.
    cache->removeSpriteFrames();
}

TEST(RangeRand, StaysWithinItsBounds) {
    // A fixed seed makes the 10000 draws the same on each run.
    stage::Random::seed(7);
    bool low = false, high = false;
    for (int i = 0; i < 10000; ++i) {
        const float v = fgRangeRand(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        // Staying in bounds is not enough, since a constant 0 would do that. The two flags demand
        // a value within 0.1 of each end.
        low = low || v < -1.9f;
        high = high || v > 1.9f;
    }
    EXPECT_TRUE(low && high);
    EXPECT_FLOAT_EQ(fgRangeRand(3, 3), 3);
}

// The harness is made in the constructor body, before the scene and node that need it. The node's
// position (100, 200) is the base from which the tests measure each offset.
class Shake : public ::testing::Test {
protected:
    Shake() {
        stage::testing::HarnessOptions o;
        o.frameSize = stage::Size(64, 64);
        h = std::make_unique<stage::testing::Harness>(o);
        scene = stage::Scene::create();
        h->runScene(scene);
        node = stage::Node::create();
        node->setPosition(100, 200);
        scene->addChild(node);
    }
    std::unique_ptr<stage::testing::Harness> h;
    stage::Scene* scene = nullptr;
    stage::Node* node = nullptr;
};

TEST_F(Shake, JittersWithinItsStrengthAndEndsAtTheBase) {
    // The shake can end by running out, by being stopped, or by its RepeatForever wrapper being
    // stopped; the node has to be back at its base in each case.
    enum class End { Runs, Stopped, StoppedThroughRepeat };
    for (End end : {End::Runs, End::Stopped, End::StoppedThroughRepeat}) {
        node->stopAllActions();
        node->setPosition(100, 200);
        FShake* shake = FShake::actionWithDuration(0.5f, 3.0f, 1.0f);
        // The cast gives both branches one type, as the two action classes do not convert to each
        // other. The pointer is kept because stopAction needs the action that was run, which is
        // the wrapper when there is one.
        stage::Action* running = end == End::StoppedThroughRepeat
                                     ? static_cast<stage::Action*>(stage::RepeatForever::create(shake))
                                     : shake;
        node->runAction(running);
        bool moved = false;
        // At 60 frames a second, 20 frames are a third of a second, so the 0.5 s shake is still
        // going afterwards. Another 20 frames carry it past its end.
        for (int frame = 0; frame < 20; ++frame) {
            h->step(1);
            EXPECT_LE(std::fabs(node->getPositionX() - 100), 3.0f);
            EXPECT_LE(std::fabs(node->getPositionY() - 200), 1.0f);
            // Guards against a shake that does nothing, which would pass both limits above.
            moved = moved || node->getPosition() != Vec2(100, 200);
        }
        EXPECT_TRUE(moved);
        if (end == End::Runs)
            h->step(20);
        else
            node->stopAction(running);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100) << static_cast<int>(end);
        EXPECT_FLOAT_EQ(node->getPositionY(), 200) << static_cast<int>(end);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(Shake, CombinesWithAMoveBesideIt) {
    // With one strength given, both axes are held to it below. Each repeat lasts 0.1 s, so many of
    // them start and end during the one-second move.
    node->runAction(stage::RepeatForever::create(FShake::actionWithDuration(0.1f, 2.0f)));
    node->runAction(stage::MoveBy::create(1.0f, Vec2(60, -30)));
    for (int frame = 0; frame < 80; ++frame) {
        h->step(1);
        // The distance is largest at the start, about 67 points from (100, 200) to (160, 170), so
        // 90 leaves room for the shake but not for offsets that pile up.
        EXPECT_LE(node->getPosition().distance(Vec2(160, 170)), 90.0f);
    }
    // The move is over; only the shake's offset remains.
    EXPECT_LE(std::fabs(node->getPositionX() - 160), 2.001f);
    EXPECT_LE(std::fabs(node->getPositionY() - 170), 2.001f);
    // Stopping must take off the last offset and nothing else. A shake that put back its starting
    // position would undo the move.
    node->stopAllActions();
    EXPECT_NEAR(node->getPositionX(), 160, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 170, 1e-3);
}

TEST(ShakeAction, CloneKeepsDurationAndStrengths) {
    FShake* shake = FShake::actionWithDuration(0.7f, 4.0f, 5.0f);
    FShake* copy = shake->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.7f);
    EXPECT_FLOAT_EQ(copy->strengthX, 4.0f);
    EXPECT_FLOAT_EQ(copy->strengthY, 5.0f);
    // The copy starts with no offset recorded, so it has nothing to take off the node it is run
    // on.
    EXPECT_EQ(copy->lastDx, 0);
}

} // namespace
