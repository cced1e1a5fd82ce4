// The hand-held camera on valdemar p26's "pageHolder" (iPad): the take-over, the scale about the
// centre and the bounds of the endless sway.

#include "ComponentBook.h"
#include "Utils/ORVHandCam.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stage;

namespace {

// Puts a hand-held camera over a page's holder node and checks how it takes over the children,
// enlarges them and sways. ORVHandCam::create() moves the holder's children under a new camera
// node, which becomes the holder's child. startMovement() then keeps two actions going on the
// camera, a rotation and a drift, found by their tags, and the sway is measured from homePosition.
// A holder that was not found shows up as a null camera, since create() returns null for a null
// target.
class HandCam : public ::testing::Test {
protected:
    HandCam() {
        orvtest::ComponentBook::standIn({"View_valdemar_P26_bg", "View_valdemar_P26_doctor",
                                         "View_valdemar_P26_mocus", "View_valdemar_P26_pomp",
                                         "View_valdemar_P26_skeleton"});
        holder = book.part("ORV/escenas/ipad/valdemar/valdemar_p26_ipad.csb", "pageHolder");
    }
    orvtest::ComponentBook book;
    Node* holder = nullptr;
};

TEST_F(HandCam, TakesTheChildrenOverAndShowsThemLargerAboutTheCentre) {
    ASSERT_NE(holder, nullptr);
    auto* view = orvtest::SkeletonOnEnterView::create();
    view->setName("view");
    view->setPosition(300, 400);
    holder->addChild(view);
    ASSERT_EQ(view->skeletons(), 1);
    // Counted after the view is added, because the camera must end up with this many children and
    // the holder with one, the camera.
    const std::size_t children = holder->getChildrenCount();
    Node* fog = holder->getChildByName("fog");
    ASSERT_NE(fog, nullptr);

    ORVHandCam* cam = ORVHandCam::create(holder);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->getName(), "cam");
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(cam->getChildrenCount(), children);
    EXPECT_EQ(cam->getChildByName("fog"), fog);
    // Moving the view under the camera makes it enter a second time and create another skeleton.
    // Just one is left, so the first does not survive the take-over.
    EXPECT_EQ(view->enters, 2);
    EXPECT_EQ(view->skeletons(), 1);
    EXPECT_TRUE(view->isUpdateScheduled());

    // 3 % larger about the centre of the visible area (768, 1024), otherwise where it was.
    const struct {
        Vec2 local, world;
    } points[] = {{Vec2(768, 1024), Vec2(768, 1024)},
                  {Vec2(0, 0), Vec2(768 - 768 * 1.03f, 1024 - 1024 * 1.03f)},
                  {Vec2(300, 400), Vec2(768 + (300 - 768) * 1.03f, 1024 + (400 - 1024) * 1.03f)}};
    // Scaling by 1.03 about (768, 1024) sends the corner (0, 0) to (-23.04, -30.72) and leaves the
    // centre in place.
    for (const auto& p : points) {
        const Vec2 w = cam->convertToWorldSpace(p.local);
        EXPECT_NEAR(w.x, p.world.x, 1e-2) << p.local.x;
        EXPECT_NEAR(w.y, p.world.y, 1e-2) << p.local.y;
    }
    // 3 % of the visible 1536 x 2048 is 46.08 and 61.44.
    EXPECT_NEAR(cam->maxDisplacementX, 46.08f, 1e-3);
    EXPECT_NEAR(cam->maxDisplacementY, 61.44f, 1e-3);

    // Another pivot: centred again in the same step.
    cam->setHandPosition(Vec2(0.5f, 0.5f));
    EXPECT_EQ(cam->getPosition(), Vec2(768, 1024));
    EXPECT_EQ(cam->homePosition, Vec2(768, 1024));
    const Vec2 w = cam->convertToWorldSpace(Vec2(768, 1024));
    EXPECT_NEAR(w.x, 768, 1e-2);
    EXPECT_NEAR(w.y, 1024, 1e-2);

    EXPECT_EQ(ORVHandCam::create(nullptr), nullptr);
}

TEST_F(HandCam, SwaysWithinItsBoundsForEver) {
    // A fixed seed keeps the sway the same from run to run, which the lower limits at the end
    // depend on.
    Random::seed(26);
    ORVHandCam* cam = ORVHandCam::create(holder);
    ASSERT_NE(cam, nullptr);
    const Vec2 home = cam->homePosition;
    cam->startMovement();
    float maxDx = 0, maxDy = 0, maxAngle = 0;
    int rotations = 0, drifts = 0;
    const Action* lastRotation = nullptr;
    const Action* lastDrift = nullptr;
    // 1800 frames are 30 seconds. A new action is noticed by its changed address, and both
    // remembered pointers start null, so the first pair counts too.
    for (int frame = 0; frame < 30 * 60; ++frame) {
        book.h().step(1);
        maxDx = std::max(maxDx, std::fabs(cam->getPositionX() - home.x));
        maxDy = std::max(maxDy, std::fabs(cam->getPositionY() - home.y));
        maxAngle = std::max(maxAngle, std::fabs(cam->getRotation()));
        auto* rotation = dynamic_cast<FiniteTimeAction*>(cam->getActionByTag(ORVHandCam::ROTATION_TAG));
        auto* drift = dynamic_cast<FiniteTimeAction*>(cam->getActionByTag(ORVHandCam::MOVEMENT_TAG));
        ASSERT_TRUE(rotation && drift);
        if (rotation != lastRotation) {
            ++rotations;
            EXPECT_GE(rotation->getDuration(), 0.8f);
            EXPECT_LE(rotation->getDuration(), 1.0f);
        }
        if (drift != lastDrift) {
            ++drifts;
            EXPECT_GE(drift->getDuration(), 0.5f);
            EXPECT_LE(drift->getDuration(), 0.7f);
        }
        lastRotation = rotation;
        lastDrift = drift;
    }
    // A tenth of the largest displacement, rounded up: 4.608 sideways and 6.144 up or down.
    EXPECT_LE(maxDx, 4.61f);
    EXPECT_LE(maxDy, 6.15f);
    EXPECT_LE(maxAngle, 0.3f + 1e-4f);
    // It really moves, in new moves all the time.
    EXPECT_GT(maxDx, 2.5f);
    EXPECT_GT(maxDy, 3.0f);
    EXPECT_GT(maxAngle, 0.15f);
    // Moves of at most 1 second and 0.7 second make at least 30 rotations and 42 drifts in 30
    // seconds (30 / 0.7 is 42.9).
    EXPECT_GE(rotations, 30);
    EXPECT_GE(drifts, 42);
}

TEST_F(HandCam, ATargetWithoutChildrenStillSways) {
    // The empty node has nothing to hand over, yet gets the camera as its child. The two running
    // actions at the end are the rotation and the drift.
    Node* empty = Node::create();
    book.scene->addChild(empty);
    ORVHandCam* cam = ORVHandCam::create(empty);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->getParent(), empty);
    cam->startMovement();
    book.h().step(120);
    EXPECT_NE(cam->getPosition(), cam->homePosition);
    EXPECT_EQ(cam->getNumberOfRunningActions(), 2u);
}

} // namespace
