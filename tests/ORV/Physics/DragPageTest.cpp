// The drag page of the demo book (sketchbook p7) under the real page manager, on both devices.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVDragPage.h"
#include "Pages/ORVPageControls.h"
#include "Physics/DraggableBox.h"
#include "fmod/Fmod.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/testing/GLHarness.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

namespace {

BookOptions deviceOptions(const std::string& device) {
    BookOptions options;
    options.device = device;
    return options;
}

// Turns the book to sketchbook p7 and gives its page.
ORVDragPage* showDragPage(BookHarness& book) {
    ORVManager* m = book.manager();
    int chapter = 0;
    // nameOfChapter counts from 0 but turnToPage from 1, hence i + 1. That leaves 0 free to mean
    // that no chapter was found, which is also the result without a manager.
    for (int i = 0; m && i < m->model->getNumberOfChapters(); ++i)
        if (m->model->nameOfChapter(i) == "sketchbook") chapter = i + 1;
    if (chapter == 0) return nullptr;
    m->turnToPage(7, chapter, 0);
    if (!book.waitForPage()) return nullptr;
    return dynamic_cast<ORVDragPage*>(m->currentPageNode);
}

// Runs its tests once for each device name. The constructor opens the book for that device and
// SetUp turns to the drag page, so a test begins with the page shown, its picture found and the
// logs empty. page and image are plain pointers that keep nothing alive, so they must not be used
// once the page has been left and destroyed.
class DragPage : public ::testing::TestWithParam<std::string> {
protected:
    DragPage() : book(deviceOptions(GetParam())) {}

    void SetUp() override {
        page = showDragPage(book);
        ASSERT_NE(page, nullptr);
        image = page->getChildByName("background")->getChildByName("image");
        // Opening and turning the book may already have logged lines, and tests below count lines
        // from this point on.
        book.logs().clear();
    }

    // Measured from the anchor point, so the zero vector gives the picture's place in world
    // coordinates, the ones touches are sent in.
    Vec2 picture() const { return image->convertToWorldSpaceAR(Vec2::ZERO); }
    bool canSwipe() const { return book.manager()->pageControls->canSwipe; }
    Size visible() const { return Director::getInstance()->getVisibleSize(); }
    float channelVolume() const {
        // Starts below any real volume, so a value that was never filled in cannot pass for
        // silence.
        float v = -1;
        page->dragChannel->getVolume(&v);
        return v;
    }
    // Holds the picture at its centre with finger 1 and moves it by `by` in `frames` frames.
    void holdAndDrag(const Vec2& by, int frames) {
        // Taken once before the touch. Later moves are added to this point and not to the picture,
        // which itself moves during the drag.
        const Vec2 from = picture();
        book.harness().touchDown(1, from);
        book.step(1);
        for (int i = 1; i <= frames; ++i) {
            // The cast keeps the division from being cut to whole numbers: a drag of 60 in 3
            // frames puts the finger at 20, 40 and 60.
            book.harness().touchMove(1, from + by * (static_cast<float>(i) / frames));
            book.step(1);
        }
    }

    BookHarness book;
    ORVDragPage* page = nullptr;
    Node* image = nullptr;
};

} // namespace

TEST_P(DragPage, TheTextSitsUnderItsPlaceholderAtTheTopAndThePictureFloatsWeightless) {
    ASSERT_NE(page->text, nullptr);
    Node* placeholder = page->getChildByName("background")->getChildByName("textPlaceHolder");
    EXPECT_EQ(page->text->getParent(), placeholder);
    // The two scenes place the text at different heights, 776 units above the middle on the tablet
    // and 430 on the phone.
    const float offset = GetParam() == "ipad" ? 776 : 430;
    const Vec2 centre = page->text->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_NEAR(centre.x, visible().width / 2, 0.5f);
    EXPECT_NEAR(centre.y, visible().height / 2 + offset, 0.5f);
    // Half the height added to the centre gives the text's upper edge, which must stay on the
    // screen.
    EXPECT_LT(page->text->getBoundingBox().size.height / 2 + centre.y, visible().height);

    PhysicsWorld* world = page->getScene()->getPhysicsWorld();
    EXPECT_EQ(world->getGravity(), Vec2(0, 0));
    PhysicsBody* body = image->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->getMass(), 50000);
    ASSERT_NE(page->dragChannel, nullptr);
    EXPECT_EQ(channelVolume(), 0.0f);
    EXPECT_TRUE(canSwipe());
}

TEST_P(DragPage, ATouchBesideThePictureIsNotTakenAndSwipingStaysOn) {
    // A whole picture height above the centre is half a height beyond the upper edge, so the touch
    // clearly misses.
    const Vec2 beside = picture() + Vec2(0, image->getBoundingBox().size.height);
    book.harness().touchDown(1, beside);
    book.step(1);
    EXPECT_TRUE(canSwipe());
    EXPECT_EQ(page->draggable->fingerNodes.size(), 0u);
    book.harness().touchUp(1, beside);
    EXPECT_FALSE(page->moving);
}

TEST_P(DragPage, ThePictureTrailsTheFingerAndRestsAfterTheLiftWhileSwipingIsLockedMeanwhile) {
    const Vec2 start = picture();
    const Vec2 target = start + Vec2(300, 0);
    book.harness().touchDown(1, start);
    EXPECT_FALSE(canSwipe());
    book.harness().touchMove(1, start + Vec2(30, 0));
    book.step(1);
    EXPECT_GT(picture().x, start.x);
    // After one frame the finger is 30 units ahead. The picture must have started but covered less
    // than 20, because it is pulled along and not set to the finger's place.
    EXPECT_LT(picture().x, start.x + 20); // behind the finger
    // Nine more moves of 30 units bring the finger to 300, which is the target.
    for (int i = 2; i <= 10; ++i) {
        book.harness().touchMove(1, start + Vec2(30.0f * i, 0));
        book.step(1);
    }
    book.harness().stepSeconds(0.5);
    EXPECT_NEAR(picture().x, target.x, 10);
    EXPECT_NEAR(picture().y, target.y, 10);
    // The picture has caught up, but the finger is still down, and it is the finger that keeps
    // swiping locked.
    EXPECT_FALSE(canSwipe());

    book.harness().touchUp(1, target);
    EXPECT_TRUE(canSwipe());
    book.harness().stepSeconds(1.0);
    EXPECT_LT(image->getPhysicsBody()->getVelocity().length(), 1.0f);
    // A speed just under the limit above could still carry the picture half a unit in half a
    // second, so its place is compared as well.
    const Vec2 rest = picture();
    book.harness().stepSeconds(0.5);
    EXPECT_LT(picture().distance(rest), 0.5f);
}

TEST_P(DragPage, ASwipeWhileThePictureIsHeldDoesNotTurnAndOneAfterTheLiftDoes) {
    book.harness().touchDown(1, picture());
    book.step(1);
    // The swipe runs low on the screen, away from the held picture. It covers 0.8 of the width in
    // 6 frames, far and fast enough to turn the page on both devices if nothing holds it back.
    const float w = visible().width, y = 60;
    book.harness().drag(Vec2(w * 0.9f, y), Vec2(w * 0.1f, y), 6, 2);
    book.step(10);
    EXPECT_EQ(book.position(), "sketchbook 7");
    book.harness().touchUp(1, picture());
    // The same swipe as before, so only the lift can explain why the page turns now.
    book.harness().drag(Vec2(w * 0.9f, y), Vec2(w * 0.1f, y), 6, 2);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "sketchbook 8");
}

TEST_P(DragPage, TwoFingersMakeTwoPinsAndLiftingOneKeepsTheDragAndUnlocksSwiping) {
    const Vec2 centre = picture();
    book.harness().touchDown(1, centre - Vec2(20, 0));
    book.harness().touchDown(2, centre + Vec2(20, 0));
    EXPECT_EQ(page->draggable->fingerNodes.size(), 2u);
    // Each finger adds one joint to the physics world, and here no other joints exist.
    EXPECT_EQ(page->getScene()->getPhysicsWorld()->getAllJoints().size(), 2u);
    book.harness().touchUp(1, centre - Vec2(20, 0));
    // One lift is enough to unlock swiping, although the second finger still holds its pin.
    EXPECT_TRUE(canSwipe());
    book.harness().touchMove(2, centre + Vec2(20, 200));
    book.harness().stepSeconds(0.5);
    // The remaining pin sits 20 units beside the centre, so the picture can turn about it. The
    // check therefore asks for 150 of the finger's 200 units.
    EXPECT_GT(picture().y, centre.y + 150);
    book.harness().touchUp(2, centre + Vec2(20, 200));
}

TEST_P(DragPage, ACancelledDragEndsLikeALift) {
    holdAndDrag(Vec2(60, 0), 3);
    EXPECT_FALSE(canSwipe());
    book.harness().touchCancel(1, picture());
    EXPECT_TRUE(canSwipe());
    EXPECT_EQ(page->draggable->fingerNodes.size(), 0u);
    // A joint left behind would go on pulling the picture towards a finger that is no longer
    // there.
    EXPECT_TRUE(page->getScene()->getPhysicsWorld()->getAllJoints().empty());
}

TEST_P(DragPage, TheWallsStopThePicturesCentreAtAboutEachVisibleEdge) {
    const Size v = visible();
    // The same tolerance serves all four edges. On a width of 640 it is 51.2, so the centre may
    // come to rest up to that far inside or outside the edge.
    const float margin = 0.08f * v.width;
    struct Case {
        const char* edge;
        // The finger's way is two screens long, so it is the wall that stops the picture and not
        // the end of the drag.
        Vec2 far;
        std::function<float(const Vec2&)> past; // how far the centre is past the edge
    };
    const Case cases[] = {
        {"left", Vec2(-2 * v.width, 0), [](const Vec2& c) { return -c.x; }},
        {"right", Vec2(2 * v.width, 0), [v](const Vec2& c) { return c.x - v.width; }},
        {"bottom", Vec2(0, -2 * v.height), [](const Vec2& c) { return -c.y; }},
        {"top", Vec2(0, 2 * v.height), [v](const Vec2& c) { return c.y - v.height; }},
    };
    const Vec2 home = image->getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // Back in the middle, away from the arrows at the sides.
        image->setPosition(home);
        // Turn and speed are cleared along with the place, or the push of the case before would
        // carry over into this one.
        image->setRotation(0);
        image->getPhysicsBody()->setVelocity(Vec2::ZERO);
        image->getPhysicsBody()->setAngularVelocity(0);
        const Vec2 from = picture();
        book.harness().touchDown(1, from);
        for (int i = 1; i <= 30; ++i) {
            book.harness().touchMove(1, from + c.far * (i / 30.0f));
            book.step(1);
        }
        // Gives the picture time to settle against the wall while the finger still pulls outwards.
        book.harness().stepSeconds(1.0);
        EXPECT_LT(c.past(picture()), margin);  // not out of sight
        EXPECT_GT(c.past(picture()), -margin); // but at the edge
        book.harness().touchUp(1, from + c.far);
    }
}

TEST_P(DragPage, APressWithoutMovementSwellsTheSoundForAboutTwelveFramesThenFadesIt) {
    book.harness().tap(picture());
    int rising = 1; // the tap's frames: down, then up
    float previous = page->dragVolume;
    // The limit of 30 frames ends the loop even if the flag never drops, and the check on rising
    // then fails.
    while (page->moving && rising < 30) {
        book.step(1);
        ++rising;
        EXPECT_GE(page->dragVolume, previous);
        previous = page->dragVolume;
    }
    EXPECT_NEAR(rising, 12, 1);
    // The volume grows by 1.5 a second, so 12 frames of 1/60 s give 12 * 1.5 / 60 = 0.3.
    EXPECT_NEAR(page->dragVolume, 12 * 1.5f / 60, 0.03f);
    book.harness().stepSeconds(0.5);
    EXPECT_EQ(page->dragVolume, 0.0f);
    EXPECT_EQ(channelVolume(), 0.0f);
}

TEST_P(DragPage, ASteadyDragReachesFullVolumeInTwoThirdsOfASecondAndSilenceFollowsTheStop) {
    const Vec2 from = picture();
    book.harness().touchDown(1, from);
    int frames = 0;
    while (page->dragVolume < 1.0f && frames < 120) {
        // The finger swings 2 units up and down about its start: steady movement for the sound
        // without taking the picture anywhere.
        book.harness().touchMove(1, from + Vec2(0, frames % 2 ? 2.0f : -2.0f));
        book.step(1);
        ++frames;
    }
    // At 1.5 a second the way from 0 to 1 takes two thirds of a second, which is 40 frames at 60
    // fps.
    EXPECT_NEAR(frames, 40, 2);
    EXPECT_FLOAT_EQ(channelVolume(), 1.0f);

    // The flag outlives the last move by its frame count, then the fade waits 0.02 s and takes 0.4 s.
    while (page->moving)
        book.step(1);
    book.harness().stepSeconds(0.02);
    EXPECT_EQ(page->dragVolume, 1.0f);
    book.harness().stepSeconds(0.4);
    EXPECT_NEAR(page->dragVolume, 0.0f, 0.05f);
    // The fade may end a frame or so late, so a little more time passes before exact silence is
    // required.
    book.harness().stepSeconds(0.05);
    EXPECT_EQ(page->dragVolume, 0.0f);
    book.harness().touchUp(1, from);
}

TEST_P(DragPage, TheVolumeStaysWithinZeroToOneWhateverTheFrameTime) {
    // The frame times run from none at all to NAN. Comparisons with NAN are false, so a volume
    // that took it on would fail both checks below.
    for (float dt : {0.0f, 0.001f, 1.0f / 60, 0.25f, 3.0f, 1e9f, NAN}) {
        SCOPED_TRACE(dt);
        for (bool moving : {true, false}) {
            for (int i = 0; i < 15; ++i) {
                // The first pass keeps the flag set before every update. The second never sets it,
                // so the page has to let it run out, and the 15 updates are enough to reach the
                // fade as well.
                page->moving = page->moving || moving;
                page->update(dt);
                EXPECT_GE(page->dragVolume, 0.0f);
                EXPECT_LE(page->dragVolume, 1.0f);
            }
        }
    }
}

TEST_P(DragPage, ATurnByTheArrowWhileThePictureIsHeldLeavesNothingHeld) {
    book.harness().touchDown(1, picture());
    book.step(1);
    // Shows whether the finger's node has been freed without keeping it alive, as a retained
    // pointer would.
    WeakPtr<Node> finger(page->draggable->fingerNodes.node(1));
    ASSERT_TRUE(finger);
    Button* arrow = book.manager()->pageControls->rightButton;
    ASSERT_NE(arrow, nullptr);
    const Vec2 at = arrow->convertToWorldSpaceAR(Vec2::ZERO);
    // The second finger presses the arrow while the first still holds the picture, so the turn
    // starts in the middle of a drag.
    book.harness().touchDown(2, at);
    book.step(1);
    book.harness().touchUp(2, at);
    book.step(5); // the turn runs: both fingers lift meanwhile
    book.harness().touchUp(1, picture());
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "sketchbook 8");
    EXPECT_FALSE(finger);
    EXPECT_EQ(book.logs().count("Destructor"), 1u);
    EXPECT_TRUE(canSwipe());
    // One more turn shows that the lock set by the drag did not outlive its page.
    book.swipeLeft();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "sketchbook 9");
}

TEST_P(DragPage, WhileThePagesNodesArePausedATouchOnThePictureTakesNothing) {
    page->pause();
    // The pause is applied level by level down to the grandchildren, because the picture sits two
    // levels down, inside "background".
    for (Node* child : page->getChildren()) {
        child->pause();
        for (Node* grandchild : child->getChildren())
            grandchild->pause();
    }
    book.harness().touchDown(1, picture());
    book.step(1);
    EXPECT_TRUE(canSwipe());
    EXPECT_EQ(page->draggable->fingerNodes.size(), 0u);
    book.harness().touchUp(1, picture());
}

TEST_P(DragPage, LeavingThePageDestroysItsDraggableOnce) {
    book.swipeLeft();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "sketchbook 8");
    EXPECT_EQ(book.logs().count("Destructor"), 1u);
}

// GetParam returns one of these names, and each test of the fixture runs once with either.
INSTANTIATE_TEST_SUITE_P(Devices, DragPage, ::testing::Values("ipad", "iphone"));

TEST(DragPageScene, WithoutItsPictureOrAPhysicsWorldItIsAPlainTextPage) {
    struct Case {
        const char* file;
        const char* line;
    };
    // Each scene file lacks one thing the drag page needs, and the log line must name exactly that
    // one.
    for (const Case& c : {Case{"drag_without_image.csb", "ORVDragPage: no node 'image'"},
                          Case{"drag_without_physics.csb", "ORVDragPage: the scene has no physics world"}}) {
        SCOPED_TRACE(c.file);
        BookHarness book;
        book.logs().clear();
        ORVManager* m = book.manager();
        Scene* scene =
            m->loadSceneNamed(stage::testing::Harness::sourceDir() + "/tests/ORV/Physics/fixtures/" + c.file);
        ASSERT_NE(scene, nullptr);
        book.harness().runScene(scene);
        auto* page = dynamic_cast<ORVDragPage*>(m->currentPageNode);
        ASSERT_NE(page, nullptr);
        // Counts the prefix alone, so a second message from the page would fail even if the
        // expected line is there.
        EXPECT_EQ(book.logs().count("ORVDragPage:"), 1u);
        EXPECT_TRUE(book.logs().contains(c.line));
        EXPECT_EQ(page->draggable, nullptr);
        EXPECT_EQ(page->dragChannel, nullptr);
        ASSERT_NE(page->text, nullptr);
        // On a complete drag page the text hangs under its placeholder. Here it stays directly on
        // the page, as on a plain text page.
        EXPECT_EQ(page->text->getParent(), page);
        // Touches and frames go on as on any text page.
        book.harness().drag(Vec2(768, 1000), Vec2(900, 1000));
        book.step(30);
        EXPECT_TRUE(m->pageControls->canSwipe);
    }
}

TEST(DragPageScene, TheScreenShowsTheTextAtTheTopAndThePictureAtItsPlace) {
    for (const auto& [device, frame] :
         {std::pair{"ipad", Size(384, 512)}, std::pair{"iphone", Size(375, 667)}}) {
        SCOPED_TRACE(device);
        BookOptions options = deviceOptions(device);
        options.gl = true;
        options.frame = frame;
        BookHarness book(options);
        // A cast to a reference throws if the harness is of another kind, so the gl option has to
        // be set before the book is built.
        auto& gl = dynamic_cast<stage::testing::GLHarness&>(book.harness());
        ASSERT_TRUE(gl.hasGL());
        auto* page = showDragPage(book);
        ASSERT_NE(page, nullptr);
        Node* image = page->getChildByName("background")->getChildByName("image");

        // The share of sample points of a node's on-screen box that change when the node is hidden.
        auto shown = [&](Node* node) {
            const Vec2 low = node->convertToWorldSpace(Vec2::ZERO);
            const Vec2 high =
                node->convertToWorldSpace(Vec2(node->getContentSize().width, node->getContentSize().height));
            const Size v = Director::getInstance()->getVisibleSize();
            // The box is cut to the visible area, so that samples are read only from the screen. A
            // box from -100 to 500 on a width of 640 is sampled from 0 to 500.
            const Vec2 from(std::max(low.x, 0.0f), std::max(low.y, 0.0f));
            const Vec2 to(std::min(high.x, v.width), std::min(high.y, v.height));
            const Rect screen(from, Size(to.x - from.x, to.y - from.y));
            std::vector<Color4B> with, without;
            // Reads the same points first with the node shown and then hidden. The step after each
            // change draws a frame with the new state before pixels are read.
            for (bool visible : {true, false}) {
                node->setVisible(visible);
                book.step(1);
                // Divides the box into 16 by 16 cells and samples the middle of each. The first
                // point lies 0.5 / 16 of the width inside, so no sample falls on the very edge.
                for (int i = 0; i < 16; ++i)
                    for (int j = 0; j < 16; ++j)
                        (visible ? with : without)
                            .push_back(
                                gl.pixelAt(Vec2(screen.getMinX() + screen.size.width * (i + 0.5f) / 16,
                                                screen.getMinY() + screen.size.height * (j + 0.5f) / 16)));
            }
            // The node is shown again so that the next measurement sees the whole page.
            node->setVisible(true);
            int changed = 0;
            for (std::size_t k = 0; k < with.size(); ++k)
                changed += with[k] != without[k];
            // 256 is the number of samples, 16 times 16, so 64 changed points give a share of
            // 0.25.
            return std::pair{screen, changed / 256.0f};
        };
        const auto [textBox, textShare] = shown(page->text);
        // Letters cover only part of their box, so a small share is enough here, while the picture
        // has to change more than half of its points.
        EXPECT_GT(textShare, 0.05f);
        // Tests the lower edge of the text, so the whole box has to lie above 60 percent of the
        // height.
        EXPECT_GT(textBox.getMinY(), Director::getInstance()->getVisibleSize().height * 0.6f) << "at the top";
        EXPECT_GT(textBox.size.height, 0);
        const auto [imageBox, imageShare] = shown(image);
        EXPECT_GT(imageShare, 0.5f);
        EXPECT_NEAR(imageBox.getMidX(), image->getPosition().x, 1);
        EXPECT_NEAR(imageBox.getMidY(), image->getPosition().y, 1);
    }
}
