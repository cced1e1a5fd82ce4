// The opening of valdemar: the figure behind the newspaper, the doctors and the lungs, and pages
// 1 to 5 (the text on the phone's first page, the pulled newspaper, the lit pendulum, the
// floating dossier), on the demo book's scenes of both devices.

#include "ValdemarStory.h"

#include "Book/valdemar/View_valdemar_P2_valdemar.h"
#include "Book/valdemar/View_valdemar_P7_docs.h"
#include "Book/valdemar/View_valdemar_P8_lung.h"
#include "Book/valdemar/valdemar_p1.h"
#include "Book/valdemar/valdemar_p2.h"
#include "Book/valdemar/valdemar_p3.h"
#include "Book/valdemar/valdemar_p4.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVPageControls.h"
#include "Utils/ORVSpine.h"
#include "skeleton/Bone.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

using orvtest::Valdemar;
using skeleton::SkeletonAnimation;
using stage::Vec2;

namespace {
// One step at 60 frames per second, used to turn counts of frames into seconds.
constexpr double FRAME = 1.0 / 60.0;

// The skeleton data a name loads, to tell which file a view chose.
const void* dataOf(const std::string& name) {
    // The loaded animation is released on return, so the pointer serves for comparison and must
    // not be followed. The comparisons rely on two loads of one name sharing their skeleton data.
    // A failed load gives null.
    stage::RefPtr<SkeletonAnimation> spine(ORVSpine::loadSpineNamed(name, 1, "", ""));
    return spine ? spine->getSkeletonData() : nullptr;
}
} // namespace

TEST(ValdemarP2Figure, TheEyesFollowTheDropUpTo120Points) {
    Valdemar book;
    auto* page = book.show<valdemar_p2>(2);
    ASSERT_NE(page, nullptr);
    View_valdemar_P2_valdemar* figure = page->valdemarSpine;
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->eyesBone, nullptr);
    ASSERT_NE(page->newspaper, nullptr);
    struct Case {
        float drop, x;
    };
    // The eyes move 20 points over a drop of 120, then stop: x = 255 + 20 * min(drop, 120) / 120.
    // A drop of 60 gives 265, and 300 gives the same 275 as 120. Naming Case in the first element
    // lets the list's type be deduced, so the others can be plain braces.
    for (const Case& c : {Case{0, 255}, {60, 265}, {120, 275}, {300, 275}}) {
        figure->updateBonePosition(c.drop);
        EXPECT_FLOAT_EQ(figure->eyesBone->x, c.x) << c.drop;
    }
    // Driven by the page every frame, and not undone by the idle loop.
    page->newspaper->setPositionY(page->startPosition.y - 60);
    // The newspaper was moved without any finger, so this shows that the page derives the drop
    // from the position, start minus current, and not from touch events.
    book.frames();
    EXPECT_FLOAT_EQ(figure->eyesBone->x, 265);
    // Long enough for the idle animation to write its own pose many times; the bone must still
    // hold the page's value after it.
    book.seconds(1.5);
    EXPECT_FLOAT_EQ(figure->eyesBone->x, 265);
}

TEST(ValdemarP2Figure, WithoutTheEyesBoneItSaysSoOnceAndMovesNothing) {
    Valdemar book;
    // The bone is renamed both where it is declared and where it is referred to, so the skeleton
    // still loads and the lookup by name is what fails.
    book.copySkeleton("Spines/valdemar/p2/", "spine_valdemar_p2_periodico", "spine_valdemar_p2_periodico",
                      {{"\"name\": \"ojos\",\n      \"parent\"", "\"name\": \"eyes\",\n      \"parent\""},
                       {"\"bone\": \"ojos\"", "\"bone\": \"eyes\""}});
    auto* page = book.show<valdemar_p2>(2);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->valdemarSpine, nullptr);
    ASSERT_NE(page->valdemarSpine->spine, nullptr);
    EXPECT_EQ(page->valdemarSpine->eyesBone, nullptr);
    // About 30 frames of updates by the page and one direct call all meet the null bone. None may
    // crash, and the message must still stand in the log a single time.
    book.seconds(0.5);
    page->valdemarSpine->updateBonePosition(60);
    EXPECT_EQ(book.logs().count("View_valdemar_P2_valdemar: no bone 'ojos'"), 1u);
}

TEST(ValdemarP7Doctors, TheCustomPropertyCompletesTheSkeletonName) {
    Valdemar book;
    ASSERT_NE(book.show(7), nullptr);
    for (const char* name : {"doctor1", "doctor2"}) {
        // Taken over by the parallax node: reached through it.
        stage::Node* doctors = nullptr;
        // The group "doctors" sits one level below a child of the container, so the children are
        // searched for the one that holds it.
        for (stage::Node* n : book.node("parallaxContainer")->getChildren())
            if (n->getChildByName("doctors")) doctors = n->getChildByName("doctors");
        ASSERT_NE(doctors, nullptr);
        auto* doctor = dynamic_cast<View_valdemar_P7_docs*>(doctors->getChildByName(name));
        ASSERT_NE(doctor, nullptr);
        ASSERT_NE(doctor->spine, nullptr);
        // Equal data pointers mean the same file: the property "doctor1" must lead to
        // "spine_valdemar_p7_doctor1". Comparing animation names could not tell the two doctors
        // apart, as both rest in "reposo".
        EXPECT_EQ(doctor->spine->getSkeletonData(), dataOf(std::string("spine_valdemar_p7_") + name));
        EXPECT_EQ(Valdemar::animation(doctor->spine), "reposo");
    }
    // An empty property loads the bare name.
    book.copySkeleton("Spines/valdemar/p7/", "spine_valdemar_p7_doctor1", "spine_valdemar_p7_doctor");
    // Created in code, this view has no custom property from a scene. The copy above must come
    // first, because the name without a suffix needs a file to load.
    auto* bare = View_valdemar_P7_docs::create();
    book.page()->addChild(bare);
    ASSERT_NE(bare->spine, nullptr);
    EXPECT_EQ(bare->spine->getSkeletonData(), dataOf("spine_valdemar_p7_doctor"));
}

// Three views on different pages must react alike to a tap: the flag is cleared, and the running
// animation is left as it was. The branches merely fetch each view's skeleton and flag; the checks
// after them are shared.
TEST(ValdemarLoopingFigures, ATapInsideOnlyDisarmsWhileTheIdleLoopRunsOn) {
    struct Case {
        int page;
        std::string idle;
    };
    for (const Case& c : {Case{2, "reposo"}, Case{7, "reposo"}, Case{8, "animation"}}) {
        SCOPED_TRACE(c.page);
        Valdemar book;
        ASSERT_NE(book.show(c.page), nullptr);
        SkeletonAnimation* spine = nullptr;
        // A pointer to the view's flag, not a copy, so the same variable shows the state before
        // and after the tap.
        const bool* armed = nullptr;
        if (c.page == 2) {
            auto* v = book.node<View_valdemar_P2_valdemar>("background/valdemarSpine");
            ASSERT_NE(v, nullptr);
            spine = v->spine, armed = &v->canAnimate;
        } else if (c.page == 7) {
            auto* page = book.page();
            stage::Node* doctors = nullptr;
            for (stage::Node* n : page->getChildByName("parallaxContainer")->getChildren())
                if (n->getChildByName("doctors")) doctors = n->getChildByName("doctors");
            ASSERT_NE(doctors, nullptr);
            auto* v = dynamic_cast<View_valdemar_P7_docs*>(doctors->getChildByName("doctor1"));
            ASSERT_NE(v, nullptr);
            spine = v->spine, armed = &v->canAnimate;
        } else {
            auto* v = book.node<View_valdemar_P8_lung>("lungs");
            ASSERT_NE(v, nullptr);
            spine = v->spine, armed = &v->canAnimate;
        }
        ASSERT_NE(spine, nullptr);
        // The entry itself is kept, not just its name: setting the same animation again would make
        // a new entry, which a comparison of names would miss.
        const skeleton::TrackEntry* idle = spine->getCurrent(0);
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(Valdemar::animation(spine), c.idle);
        EXPECT_TRUE(*armed);
        book.tap(Valdemar::centreOf(spine));
        book.seconds(1.5);
        // Still cleared after 1.5 s, so nothing in the idle loop arms the view again in that time.
        EXPECT_FALSE(*armed);
        EXPECT_EQ(spine->getCurrent(0), idle);
        // An empty second track rules out a reaction laid over the loop.
        EXPECT_EQ(spine->getCurrent(1), nullptr);
    }
}

TEST(ValdemarP1, OnThePhoneTheTextSitsAtTheBottomUnderTheFrame) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Valdemar book(device);
        auto* page = book.show<valdemar_p1>(1);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->text, nullptr);
        const stage::Size visible = book.visible();
        if (device == "ipad") {
            // On the iPad the text is anchored at its middle and placed at the middle of the
            // visible area; the rest of the loop body is for the phone.
            EXPECT_EQ(page->text->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_EQ(page->text->getPosition(), Vec2(visible.width / 2, visible.height / 2));
            continue;
        }
        // With the anchor on the lower edge and y at 0, the text stands on the bottom of the
        // screen whatever its height, as the box's minimum of 0 confirms.
        EXPECT_EQ(page->text->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_EQ(page->text->getPosition(), Vec2(visible.width / 2, 0));
        EXPECT_EQ(page->text->getBoundingBox().getMinY(), 0);
        // Both are children of the page, and the higher order is drawn later, so the frame covers
        // the text's edge.
        EXPECT_EQ(page->getChildByName("frame")->getLocalZOrder(), 1);
        EXPECT_EQ(page->text->getLocalZOrder(), 0);
    }
}

namespace {
// Opens page 2 and keeps the newspaper with its starting position. If the page fails to open, the
// paper stays null, so a test must check it before calling on() or y().
struct Newspaper {
    Valdemar book;
    valdemar_p2* page = nullptr;
    stage::Node* paper = nullptr;
    Vec2 start;

    Newspaper() {
        page = book.show<valdemar_p2>(2);
        if (page) paper = page->newspaper, start = page->startPosition;
    }
    // Worked out anew at each call, because the newspaper moves during the tests.
    Vec2 on() const { return Valdemar::centreOf(paper); }
    float y() const { return paper->getPositionY(); }
};
} // namespace

TEST(ValdemarP2, TheNewspaperFollowsAFingerOverItDownToItsStopAndNeverAboveItsStart) {
    Newspaper n;
    ASSERT_NE(n.paper, nullptr);
    auto& h = n.book.run.h;
    // Beside it: nothing until the finger is over it, then it follows.
    const stage::Rect box = n.paper->getBoundingBox();
    // The finger goes down 100 points to the right of the newspaper, and its first 20 points
    // downwards must have no effect.
    Vec2 finger(box.getMaxX() + 100, box.getMidY());
    h.touchDown(1, finger);
    h.step();
    finger.y -= 20;
    h.touchMove(1, finger);
    EXPECT_EQ(n.y(), n.start.y);
    finger.x = box.getMidX();
    // Moving sideways alone separates the entry from the drag, so the following 30 points are the
    // whole expected drop.
    h.touchMove(1, finger); // now over it: no vertical movement in this one
    finger.y -= 30;
    h.touchMove(1, finger);
    EXPECT_FLOAT_EQ(n.y(), n.start.y - 30);
    // Up: never above the start.
    finger.y += 200;
    // From 30 below the start, 200 upwards would end 170 above it; the clamp brings it back to the
    // start.
    h.touchMove(1, finger);
    EXPECT_FLOAT_EQ(n.y(), n.start.y);
    // Far down in small steps: it stops at 140.
    for (int i = 0; i < 60; ++i) {
        // The finger is put back on the centre in each round, since movement counts only while it
        // is over the newspaper. Sixty rounds of 25 make 1500 points, well beyond the stop.
        finger = Valdemar::centreOf(n.paper);
        h.touchMove(1, finger);
        finger.y -= 25;
        h.touchMove(1, finger);
    }
    EXPECT_FLOAT_EQ(n.y(), 140);
    h.touchCancel(1, finger);
    h.step();
}

// Covers the look-ahead: a movement that would itself end above the stop still lands on it when
// twice that movement would pass it.
TEST(ValdemarP2, AFlickWhoseProbePassesTheStopSnapsThereAtOnce) {
    Newspaper n;
    ASSERT_NE(n.paper, nullptr);
    auto& h = n.book.run.h;
    // One movement of 420 from y 700 would leave it at 280; the probe (700 - 840) is below 140.
    // The finger starts near the top, so it is still over the newspaper after the movement.
    Vec2 finger(n.on().x, n.paper->getBoundingBox().getMaxY() - 10);
    h.touchDown(1, finger);
    // A move without distance first lets the page see the finger over the newspaper, so the next
    // one counts in full.
    h.touchMove(1, finger);
    const float before = n.y();
    // Three quarters of the way to the stop works from any start. From 700 it is 560 * 0.75 = 420:
    // one such step ends at 280, above 140, and two end at -140, below it. A share of half or less
    // would not trigger the snap.
    const float down = (before - 140) * 0.75f;
    h.touchMove(1, finger - Vec2(0, down));
    // Checks the test's own premise; without it, an ordinary clamp at the stop could explain the
    // result.
    EXPECT_GT(before - down, 140) << "the move alone would stay above the stop";
    EXPECT_FLOAT_EQ(n.y(), 140);
    h.touchUp(1, finger);
}

// Two ways of ending the drag must start the same return, and the eyes must follow the newspaper
// up as they followed it down.
TEST(ValdemarP2, AnyReleaseOrCancelSpringsItBackInOneSecondWithTheEyes) {
    for (const char* how : {"second finger lifted", "cancelled"}) {
        SCOPED_TRACE(how);
        Newspaper n;
        ASSERT_NE(n.paper, nullptr);
        auto& h = n.book.run.h;
        Vec2 finger = n.on();
        h.touchDown(1, finger);
        h.touchMove(1, finger);
        finger.y -= 100;
        h.touchMove(1, finger);
        ASSERT_FLOAT_EQ(n.y(), n.start.y - 100);
        if (std::string(how) == "cancelled") {
            h.touchCancel(1, finger);
        } else {
            h.tap(Vec2(100, 1900), 2); // a second finger elsewhere, while the first still holds it
        }
        // 30 frames are 0.5 s, so about 50 of the 100 points remain. The eyes are checked against
        // the actual height: a drop of 50 puts them near 263.3.
        h.step(30);
        EXPECT_NEAR(n.y(), n.start.y - 50, 5) << "eased: half-way at half the time";
        EXPECT_NEAR(n.page->valdemarSpine->eyesBone->x, 255 + 20 * (n.start.y - n.y()) / 120, 0.01f);
        // One frame more than the full second, so the movement has surely ended and the exact
        // start can be expected.
        h.step(31);
        EXPECT_FLOAT_EQ(n.y(), n.start.y);
        EXPECT_FLOAT_EQ(n.page->valdemarSpine->eyesBone->x, 255);
    }
}

// Samples the page frame by frame for about four seconds, counting how often each sound starts and
// how often the light's depth rises from its rest value of 10.
TEST(ValdemarP3, ThePendulumSwingsWithItsSoundsAndTheLightPulsesBackToTen) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Valdemar book(device);
        auto* page = book.show<valdemar_p3>(device == "ipad" ? 3 : 4);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->pendulum, nullptr);
        ASSERT_NE(page->light, nullptr);
        ASSERT_NE(page->fxLeftToRight, nullptr);
        ASSERT_NE(page->fxRightToLeft, nullptr);
        EXPECT_EQ(page->light->getBrightness(), 10);
        EXPECT_EQ(page->light->getLightCutoffRadius(), 500);
        EXPECT_EQ(page->light->getDepth(), 10);
        // The first frame after entering: the left-to-right sound and the turn towards -43.
        book.frames();
        EXPECT_EQ(Valdemar::playing(page->fxLeftToRight), 1);
        EXPECT_EQ(Valdemar::playing(page->fxRightToLeft), 0);
        EXPECT_LT(page->pendulum->getRotation(), 0);
        // The first left-to-right sound was already heard in the frame above, so its count starts
        // at 1.
        int leftToRight = 1, rightToLeft = 0, pulses = 0;
        float deepest = 10;
        bool up = false;
        // Two frames' worth of time is the starting point. Half a frame is taken off the end so
        // that rounding in the repeated sum cannot add or lose a step.
        for (double t = 2 * FRAME; t < 4.08 - FRAME / 2; t += FRAME) {
            const int l = Valdemar::playing(page->fxLeftToRight), r = Valdemar::playing(page->fxRightToLeft);
            book.frames();
            // Only a rise in the number playing counts as a start: from 0 to 1 adds one, while a
            // sound that ends, from 1 to 0, adds nothing instead of taking one away.
            leftToRight += std::max(0, Valdemar::playing(page->fxLeftToRight) - l);
            rightToLeft += std::max(0, Valdemar::playing(page->fxRightToLeft) - r);
            const float d = page->light->getDepth();
            deepest = std::max(deepest, d);
            // Counts the moment the depth leaves 10, not the frames above it: depths of 10, 20,
            // 30, 15, 10 make one pulse.
            if (d > 10 && !up) ++pulses;
            up = d > 10;
            // The page's own value and the light's must agree in every sampled frame.
            EXPECT_EQ(d, page->depth);
        }
        EXPECT_EQ(leftToRight, 1);
        EXPECT_EQ(rightToLeft, 1);
        EXPECT_EQ(pulses, 2);
        // The depth is sampled once a frame and may miss the peak, so the test accepts a highest
        // value above 30 and up to 43.
        EXPECT_LE(deepest, 10 + 33);
        EXPECT_GT(deepest, 10 + 20);
        // Gives the last pulse time to run out; the depth must then be exactly 10, with no
        // remainder carried into the next swing.
        book.seconds(0.3);
        EXPECT_EQ(page->depth, 10);
    }
}

namespace {
// Opens page 4 of the iPad's book or page 6 of the phone's, and reads the two things that the page
// changes outside itself: the swiping switch and the loop's volume.
struct Dossier {
    Valdemar book;
    valdemar_p4* page = nullptr;

    explicit Dossier(const std::string& device = "ipad") : book(device) {
        page = book.show<valdemar_p4>(device == "ipad" ? 4 : 6);
    }
    bool canSwipe() { return book.run.manager()->pageControls->canSwipe; }
    float volume() const {
        // Stays at -1 when there is no channel, so a missing sound cannot pass for a silent one,
        // which reads 0.
        float v = -1;
        if (page->channel) page->channel->getVolume(&v);
        return v;
    }
};
} // namespace

TEST(ValdemarP4, AWeightlessWorldWalledHalfTheDossierBeyondTheScreen) {
    Dossier d;
    ASSERT_NE(d.page, nullptr);
    ASSERT_NE(d.page->dossier, nullptr);
    stage::PhysicsWorld* world = d.page->getScene()->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getGravity(), Vec2::ZERO);
    ASSERT_NE(d.page->dossier->getPhysicsBody(), nullptr);
    EXPECT_EQ(d.page->dossier->getPhysicsBody()->getMass(), 50000);
    ASSERT_NE(d.page->draggable, nullptr);
    EXPECT_EQ(d.page->draggable->priority, 1);

    // Flung hard to the left, far beyond the screen: the wall holds it half its width out.
    const stage::Size size = d.page->dossier->getBoundingBox().size;
    const Vec2 start = Valdemar::centreOf(d.page->dossier);
    d.book.run.h.drag(start, Vec2(-3000, start.y), 4);
    d.book.seconds(2);
    const stage::Rect box = d.page->dossier->getBoundingBox();
    EXPECT_LT(box.getMinX(), 0) << "off the screen";
    // A dossier 600 wide would come to rest with its left edge near -300. The tolerance of 12
    // leaves room for the physics contact.
    EXPECT_NEAR(box.getMinX(), -size.width / 2, 12) << "as far as the wall";
    const Vec2 rest = d.page->dossier->getPosition();
    d.book.seconds(1);
    // Without gravity or a touch nothing else would slow it, so a position that holds for a second
    // shows that the damping has done its work.
    EXPECT_NEAR(d.page->dossier->getPositionX(), rest.x, 1) << "stopped by its damping";
}

TEST(ValdemarP4, SwipingIsOffForTheDossiersDragOnlyAndBackAfterACancel) {
    Dossier d;
    ASSERT_NE(d.page, nullptr);
    auto& h = d.book.run.h;
    EXPECT_TRUE(d.canSwipe());
    for (const char* end : {"lifted", "cancelled"}) {
        SCOPED_TRACE(end);
        // Read again in each round, because the first drag has moved the dossier.
        const Vec2 at = Valdemar::centreOf(d.page->dossier);
        h.touchDown(1, at);
        EXPECT_FALSE(d.canSwipe());
        h.step();
        h.touchMove(1, at + Vec2(30, 0));
        h.step();
        EXPECT_FALSE(d.canSwipe());
        if (std::string(end) == "lifted")
            h.touchUp(1, at + Vec2(30, 0));
        else
            h.touchCancel(1, at + Vec2(30, 0));
        // Checked before another frame runs: the end of the touch itself has to give swiping back,
        // whether lifted or cancelled.
        EXPECT_TRUE(d.canSwipe());
        d.book.seconds(1);
    }
    // Turning the picture leaves swiping on.
    const Vec2 picture = Valdemar::centreOf(d.page->image);
    h.touchDown(1, picture);
    h.touchMove(1, picture + Vec2(50, 0));
    EXPECT_TRUE(d.canSwipe());
    // Shows that the touch really turned the picture; otherwise the check on swiping would prove
    // nothing.
    EXPECT_NE(d.page->image->getRotation(), 0);
    h.touchUp(1, picture + Vec2(50, 0));
}

TEST(ValdemarP4, ThePictureTurnsAgainstHorizontalDragsWithinItsStops) {
    Dossier d;
    ASSERT_NE(d.page, nullptr);
    auto& h = d.book.run.h;
    stage::Node* image = d.page->image;
    ASSERT_NE(image, nullptr);
    struct Case {
        float right, rotation;
    };
    // Ten points to the right turn the picture by -1 degree, held between -20 and 45. So 100 gives
    // -10, 500 would give -50 and stops at -20, and -900 would give 90 and stops at 45.
    for (const Case& c : {Case{100, -10}, {500, -20}, {-900, 45}}) {
        SCOPED_TRACE(c.right);
        // The angle builds on the present one, so each case has to start from 0.
        image->setRotation(0);
        // The finger may leave the picture: the touch that began on it turns it.
        const Vec2 from = Valdemar::centreOf(image);
        h.touchDown(1, from);
        for (int i = 1; i <= 10; ++i)
            h.touchMove(1, from + Vec2(c.right * i / 10, 300 * i / 10.0f));
        EXPECT_FLOAT_EQ(image->getRotation(), c.rotation);
        h.touchUp(1, from + Vec2(c.right, 300));
        h.step();
    }
    // A cancelled touch stops the turning as a lift does.
    image->setRotation(0);
    const Vec2 from = Valdemar::centreOf(image);
    h.touchDown(1, from);
    h.touchCancel(1, from);
    h.touchDown(2, Vec2(5, 5)); // begins elsewhere
    // Had the cancelled touch left the turning on, these 100 points would bring the picture to
    // -10.
    h.touchMove(2, Vec2(105, 5));
    EXPECT_EQ(image->getRotation(), 0);
    EXPECT_FALSE(d.page->rotating);
    h.touchUp(2, Vec2(105, 5));

    // The dossier over the picture: a touch there drags the dossier and never turns the picture.
    d.page->dossier->setPosition(image->getPosition());
    d.book.frames(2);
    const Vec2 both = Valdemar::centreOf(image);
    // The point must lie on both, or the drag would not test which of them takes the touch.
    ASSERT_TRUE(d.page->dossier->getBoundingBox().containsPoint(both));
    h.drag(both, both + Vec2(200, 0), 10);
    EXPECT_EQ(image->getRotation(), 0);
    EXPECT_FALSE(d.page->rotating);
}

// Follows the volume through rise, hold and fall. The finger stays down throughout, so it is the
// lack of movement, not a lift, that fades the loop.
TEST(ValdemarP4, TheSlidingLoopSwellsWhileThingsMoveHoldsBrieflyThenFades) {
    Dossier d;
    ASSERT_NE(d.page, nullptr);
    ASSERT_NE(d.page->channel, nullptr);
    EXPECT_EQ(d.volume(), 0) << "silent on entry";
    d.book.seconds(0.5);
    EXPECT_EQ(d.volume(), 0);
    auto& h = d.book.run.h;
    // Turning the picture for 0.4 s: up at 1.5 per second.
    const Vec2 from = Valdemar::centreOf(d.page->image);
    h.touchDown(1, from);
    // 24 moves of one point, with a frame after each, keep the picture moving for 0.4 s: 1.5 * 0.4
    // = 0.6.
    for (int i = 1; i <= 24; ++i) {
        h.touchMove(1, from + Vec2(static_cast<float>(i), 0));
        h.step();
    }
    EXPECT_NEAR(d.volume(), 1.5 * 24 * FRAME, 0.03);
    EXPECT_FLOAT_EQ(d.volume(), d.page->volume);
    // Still: `moving` clears within a dozen updates, the level holds 0.02 s, then falls at 2.5/s.
    const float top = d.volume();
    int frames = 0;
    // The limit of 20 keeps the loop from hanging if the flag does not clear; the assertion after
    // it then fails.
    while (d.page->moving && frames < 20) {
        h.step();
        ++frames;
    }
    ASSERT_LT(frames, 13);
    const float held = d.volume();
    // The volume goes on rising until the flag clears: 12 more frames, for example, add 1.5 * 12 /
    // 60 = 0.3.
    EXPECT_NEAR(held, top + 1.5f * frames * FRAME, 0.01);
    h.step(); // 1/60 s still: below 0.02
    EXPECT_FLOAT_EQ(d.volume(), held);
    // Six frames at 2.5 per second take off 0.25.
    h.step(6); // each of them past 0.02 s still
    EXPECT_NEAR(d.volume(), held - 2.5 * 6 * FRAME, 0.01);
    // Even a full volume needs just 0.4 s to fade, so after a second it must rest at exactly 0 and
    // not below.
    d.book.seconds(1);
    EXPECT_EQ(d.volume(), 0);
    h.touchUp(1, from + Vec2(24, 0));
}

TEST(ValdemarP4, OnThePhoneTheTextGoesAndOutsideAPhysicsSceneThePageStillWorks) {
    {
        // The inner scope ends the phone's book before the second one is built.
        Dossier phone("iphone");
        ASSERT_NE(phone.page, nullptr);
        EXPECT_EQ(phone.page->text, nullptr);
        EXPECT_NE(phone.page->draggable, nullptr);
    }
    Valdemar book;
    // Removing the scene's custom property is the one change, so any difference in behaviour comes
    // from the missing physics world.
    book.copyFile("ORV/escenas/ipad/valdemar/valdemar_p4_ipad.csb", "plain_p4.csb",
                  {{"\"custom\": \"physics\",", ""}});
    book.run.moveTo("valdemar", 4);
    auto* page = dynamic_cast<valdemar_p4*>(book.run.show(book.fixtureFolder() + "plain_p4.csb"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getScene()->getPhysicsWorld(), nullptr);
    EXPECT_EQ(book.logs().count("valdemar_p4: not a physics scene"), 1u);
    EXPECT_EQ(page->draggable, nullptr);
    ASSERT_NE(page->text, nullptr);
    EXPECT_EQ(page->text->getParent(), book.node("background/textPlaceHolder"));
    const Vec2 picture = Valdemar::centreOf(page->image);
    // The same 100 points give the same -10 as in the physics scene: turning the picture does not
    // depend on the world.
    book.run.h.drag(picture, picture + Vec2(100, 0), 5);
    EXPECT_FLOAT_EQ(page->image->getRotation(), -10);
    // Lets the page's updates run for a while without a world or a draggable.
    book.seconds(1);
}
