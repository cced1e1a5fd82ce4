// Scratch-off layers and the sketchbook pages: the brush, what the finger erases, the sound and
// the bursts, through the real page manager on the demo book.

#include "BookHarness.h"
#include "ComponentBook.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVSketchbook.h"
#include "Utils/ORVScratch.h"
#include "fmod/Channel.h"
#include "fmod/ChannelGroup.h"
#include "stage/io/UserDefault.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

// The book opened on a sketchbook page, drawing into a small frame of the device's shape.
class SketchbookPage {
public:
    SketchbookPage(int page, const std::string& device = "ipad") {
        orvtest::BookOptions options;
        options.device = device;
        options.gl = true;
        // Left closed here so that the settings below are stored before launch() runs; a book
        // opened at once would start without them.
        options.open = false;
        // The frame is far smaller than the page: on the tablet the 1536 points of page width land
        // on 192 pixels, so one pixel spans 8 points.
        options.frame = device == "ipad" ? Size(192, 256) : Size(150, 267);
        book = std::make_unique<orvtest::BookHarness>(options);
        // A returning reader on that page: no first-run prompts, swiping on.
        UserDefault* settings = UserDefault::getInstance();
        settings->setIntegersForKeys({{"currentChapter", 7}, {"currentPage", page}});
        settings->setBoolForKey("swipe", true);
        settings->setIntegerForKey("counterSession", 5);
        book->launch();
        // A constructor cannot use ASSERT macros, because they return from the function, so the
        // result is kept for each test to assert before it touches the page.
        ready = book->waitForPage();
    }
    // Null means either that no page is up or that it has no child of that name and type.
    ORVScratch* layer(const std::string& name = "scratch") const {
        return book->page() ? book->page()->getChildByName<ORVScratch>(name) : nullptr;
    }
    // The cast is unchecked and relies on the constructor having asked for a GL book.
    stage::testing::GLHarness& gl() { return static_cast<stage::testing::GLHarness&>(book->harness()); }
    float volume(const ORVScratch* scratch) const {
        // A layer with no channel answers -1, which keeps it apart from a silent one at 0.
        float v = -1;
        if (scratch->soundChannel) scratch->soundChannel->getVolume(&v);
        return v;
    }
    int bursts() const {
        // Looks at direct children of the page only and expects a page to be up.
        int n = 0;
        for (Node* child : book->page()->getChildren())
            n += dynamic_cast<ParticleSystem*>(child) ? 1 : 0;
        return n;
    }
    // A slow horizontal stroke, one move per frame; returns the points the brush was stamped at.
    std::vector<Vec2> stroke(const Vec2& from, const Vec2& to, float step = 10) {
        std::vector<Vec2> stamped;
        stage::testing::Harness& h = book->harness();
        h.touchDown(1, from);
        h.step(1);
        stamped.push_back(from);
        const Vec2 d = to - from;
        // The count is cut to a whole number and the length is then shared out evenly, so the last
        // move lands exactly on `to`. From x 400 to 1100 that gives 70 moves and 71 points with
        // the touch itself; a stroke shorter than `step` makes no moves.
        const int n = static_cast<int>(d.length() / step);
        for (int i = 1; i <= n; ++i) {
            const Vec2 p = from + d * (static_cast<float>(i) / n);
            h.touchMove(1, p);
            h.step(1);
            stamped.push_back(p);
        }
        h.touchUp(1, to);
        h.step(1);
        return stamped;
    }

    std::unique_ptr<orvtest::BookHarness> book;
    bool ready = false;
};

// Points count up from the bottom and image rows down from the top, hence the flip: in an image
// 2048 rows high, y 1000 is row 1047. The low byte of the pixel is its alpha. No offset is
// applied, so points match pixels only for a canvas that starts at the page's origin at one pixel
// a point.
uint8_t alphaAt(Image* image, const Vec2& p) {
    return static_cast<uint8_t>(
        image->getPixel(static_cast<int>(p.x), image->getHeight() - 1 - static_cast<int>(p.y)) & 0xff);
}

TEST(Scratch, ASlowStrokeRevealsThePictureUnderEveryStampAndNowhereElse) {
    SketchbookPage p4(4);
    ASSERT_TRUE(p4.ready);
    EXPECT_EQ(p4.book->position(), "sketchbook 4");
    ORVScratch* scratch = p4.layer();
    ASSERT_NE(scratch, nullptr);
    // The page shows no text; the layer is put together.
    EXPECT_EQ(p4.book->page()->text, nullptr);
    ASSERT_TRUE(scratch->canvas && scratch->brush && scratch->cover);
    // The cover is out of the tree and only the canvas hides the picture. Were it still a child,
    // it would go on being drawn whatever the brush took off the canvas.
    EXPECT_EQ(scratch->cover->getParent(), nullptr);
    EXPECT_EQ(scratch->brush->getName(), "scratchBrush");
    EXPECT_EQ(scratch->canvas->getPixelsWide(), 1536);
    EXPECT_EQ(scratch->canvas->getLocalZOrder(), 3);
    EXPECT_EQ(scratch->particleArea->getLocalZOrder(), 4);

    const Vec2 untouched(768, 1500);
    // Read before the stroke, at a point the stroke will cross, to have the cover's colour there
    // for comparison.
    const Color4B coverColour = p4.gl().pixelAt(Vec2(768, 1000));
    const std::vector<Vec2> stamped = p4.stroke(Vec2(400, 1000), Vec2(1100, 1000));
    EXPECT_EQ(p4.book->position(), "sketchbook 4"); // slow: no swipe
    RefPtr<Image> canvas(scratch->canvas->newImage());
    ASSERT_TRUE(canvas);
    // Up to 8 of 255 counts as erased; the points off the stroke below must keep the full 255.
    for (const Vec2& p : stamped)
        ASSERT_LE(alphaAt(canvas.get(), p), 8) << p.x;
    EXPECT_EQ(alphaAt(canvas.get(), untouched), 255);
    EXPECT_EQ(alphaAt(canvas.get(), Vec2(768, 1200)), 255);

    // On screen: the revealed picture along the stroke, the cover elsewhere.
    p4.book->step(1);
    const Color4B scratched = p4.gl().pixelAt(Vec2(768, 1000));
    const Color4B cover = p4.gl().pixelAt(untouched);
    // Hiding the canvas shows the bare picture, the reference for the scratched pixel. The frame
    // after it is needed because the pixels are read from what was last drawn.
    scratch->canvas->setVisible(false);
    p4.book->step(1);
    const Color4B revealed = p4.gl().pixelAt(Vec2(768, 1000));
    EXPECT_NEAR(scratched.r, revealed.r, 3);
    EXPECT_NEAR(scratched.g, revealed.g, 3);
    EXPECT_NEAR(scratched.b, revealed.b, 3);
    // Guards the comparison above: if picture and cover had the same colour, it would pass with
    // nothing erased.
    EXPECT_NE(coverColour, revealed);
    EXPECT_NE(p4.gl().pixelAt(untouched), cover);
    scratch->canvas->setVisible(true);

    // The whole cover back.
    scratch->resetScratch();
    // The first image still holds the canvas as it was after the stroke, so the reset can only be
    // seen in a fresh one.
    canvas = scratch->canvas->newImage();
    for (const Vec2& p : stamped)
        ASSERT_EQ(alphaAt(canvas.get(), p), 255) << p.x;
}

TEST(Scratch, TheSoundFollowsTheMovesAndBurstsFlyInsideTheParticleArea) {
    {
        // p2: no particle area; a touch without a move is silent.
        SketchbookPage p2(2);
        ASSERT_TRUE(p2.ready);
        ORVScratch* scratch = p2.layer();
        ASSERT_NE(scratch, nullptr);
        ASSERT_NE(scratch->soundChannel, nullptr);
        EXPECT_FALSE(scratch->hasParticleArea);
        EXPECT_EQ(scratch->brush->getParent(), scratch); // a new brush
        stage::testing::Harness& h = p2.book->harness();
        h.touchDown(1, Vec2(700, 900));
        h.step(10);
        EXPECT_EQ(p2.volume(scratch), 0);
        h.touchMove(1, Vec2(710, 900));
        h.step(1);
        EXPECT_EQ(p2.volume(scratch), 1);
        // Brackets how long the sound outlasts a move: still on after 5 frames, off after 7. The
        // count starts again from this second move.
        h.touchMove(1, Vec2(720, 900));
        h.step(5);
        EXPECT_EQ(p2.volume(scratch), 1);
        h.step(2);
        EXPECT_EQ(p2.volume(scratch), 0);
        h.touchMove(1, Vec2(730, 900));
        h.step(1);
        // No frame is stepped between the lift and the check, so the lift itself must silence the
        // channel rather than the countdown that follows a move.
        h.touchUp(1, Vec2(730, 900));
        EXPECT_EQ(p2.volume(scratch), 0);
        EXPECT_EQ(p2.bursts(), 0);
    }
    // The list holds C strings; taking each as a std::string makes the comparisons with "ipad"
    // below compare text and not pointers.
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        SketchbookPage p4(4, device);
        ASSERT_TRUE(p4.ready);
        ORVScratch* scratch = p4.layer();
        ASSERT_NE(scratch, nullptr);
        stage::testing::Harness& h = p4.book->harness();
        const Vec2 start = device == "ipad" ? Vec2(700, 1000) : Vec2(300, 560);
        h.touchDown(1, start);
        h.step(1);
        // Here the touch alone makes a burst and turns the sound on, unlike on the page without a
        // particle area.
        ASSERT_EQ(p4.bursts(), 1);
        auto* first = dynamic_cast<ParticleSystem*>(p4.book->page()->getChildren().back());
        EXPECT_EQ(first->getPosition(), start); // under the finger, in the page root's space
        EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
        EXPECT_TRUE(first->isAutoRemoveOnFinish());
        EXPECT_EQ(p4.volume(scratch), 1);
        h.step(12);
        EXPECT_EQ(p4.volume(scratch), 0);
        // Five moves of 4 points with no frame between them add a single burst. It sits at start +
        // 20, the place of the fifth move, so the first four made none.
        for (int i = 1; i <= 5; ++i)
            h.touchMove(1, start + Vec2(4.0f * static_cast<float>(i), 0));
        ASSERT_EQ(p4.bursts(), 2);
        auto* fifth = dynamic_cast<ParticleSystem*>(p4.book->page()->getChildren().back());
        // Only the burst made by moving is halved on the phone; the one made by the touch had
        // scale 1 on both devices.
        EXPECT_FLOAT_EQ(fifth->getScale(), device == "ipad" ? 1.0f : 0.5f);
        EXPECT_EQ(fifth->getPosition(), start + Vec2(20, 0));
        h.touchUp(1, start + Vec2(20, 0));
        // Done bursts leave the page root.
        h.step(120);
        EXPECT_EQ(p4.bursts(), 0);
    }
}

TEST(Scratch, TwoLayersOnOnePageEachWithTheirBrush) {
    SketchbookPage p5(5);
    ASSERT_TRUE(p5.ready);
    ORVScratch* a = p5.layer("scratchA");
    ORVScratch* b = p5.layer("scratchB");
    ASSERT_TRUE(a && b && a->brush && b->brush);
    EXPECT_FLOAT_EQ(a->brush->getScale(), 2.0f);
    EXPECT_EQ(b->brush->getName(), "scratchBBrush");
    EXPECT_FLOAT_EQ(b->brush->getScale(), 1.0f);
    // Both layers must react to this one stroke. It has 40 moves of 10 points, so stamped[10] is
    // the point (600, 700).
    const std::vector<Vec2> stamped = p5.stroke(Vec2(500, 700), Vec2(900, 700));
    RefPtr<Image> ca(a->canvas->newImage()), cb(b->canvas->newImage());
    EXPECT_LE(alphaAt(ca.get(), stamped[10]), 8);
    EXPECT_LE(alphaAt(cb.get(), stamped[10]), 8);
    // 50 points above the stroke only A's soft brush (64 points wide, doubled) still takes some away;
    // B's brush is 96 points high.
    EXPECT_LT(alphaAt(ca.get(), stamped[10] + Vec2(0, 50)), 200);
    // A brush 96 points high reaches 48 above its centre, just short of 50, while A's doubled
    // brush is 128 across and reaches 64.
    EXPECT_EQ(alphaAt(cb.get(), stamped[10] + Vec2(0, 50)), 255);
}

TEST(Scratch, TouchesOutsideThePhoneLayerEraseNothingAndStillTurnThePage) {
    SketchbookPage p4(4, "iphone");
    ASSERT_TRUE(p4.ready);
    ORVScratch* scratch = p4.layer();
    ASSERT_NE(scratch, nullptr);
    // The layer spans y 141.5 .. 994.5; above it the canvas has nothing to lose.
    p4.stroke(Vec2(100, 1060), Vec2(500, 1060));
    RefPtr<Image> canvas(scratch->canvas->newImage());
    // Walks the raw pixels of the whole canvas, so no flip is needed. A grid of 16 catches any
    // stamp wider and higher than that.
    for (int x = 0; x < canvas->getWidth(); x += 16)
        for (int y = 0; y < canvas->getHeight(); y += 16)
            ASSERT_EQ(canvas->getPixel(x, y) & 0xff, 255u) << x << "," << y;
    // A fast stroke there is a swipe for the page controls.
    p4.book->harness().drag(Vec2(600, 1060), Vec2(40, 1060), 6);
    // The drag covers 560 points to the left. The position is read only once the next page is up.
    ASSERT_TRUE(p4.book->waitForPage());
    EXPECT_EQ(p4.book->position(), "sketchbook 5");
}

TEST(Scratch, TapsOnASketchbookPageDoNothingOfTheirOwn) {
    SketchbookPage p2(2);
    ASSERT_TRUE(p2.ready);
    p2.book->harness().tap(Vec2(768, 1024));
    // Thirty frames give a page turn or a text the time to show up, if the tap had started one.
    p2.book->step(30);
    EXPECT_EQ(p2.book->position(), "sketchbook 2");
    EXPECT_EQ(p2.book->page()->text, nullptr);
    EXPECT_TRUE(p2.book->page()->isRunning());
}

class ScratchLayer : public ::testing::Test {
protected:
    ScratchLayer() : book({"ipad", true}) {}
    ORVScratch* layer(const std::string& custom, int children) {
        ORVScratch* scratch = ORVScratch::create();
        NodeCustomProperty::attach(scratch, custom);
        // The order of the children sets their roles: 0 is the picture to reveal, 1 the cover and
        // 2, if there is one, the brush.
        for (int i = 0; i < children; ++i) {
            Sprite* s = Sprite::create(i == 0 ? "Images/fixture_red.png" : "Images/fixture_green.png");
            s->setName("child" + std::to_string(i));
            s->setPosition(64, 64);
            scratch->addChild(s);
        }
        // The layer puts itself together on entering the scene, so its property and children have
        // to be in place by now. Callers can look at the brush and canvas straight after, without
        // a frame.
        book.scene->addChild(scratch);
        return scratch;
    }
    orvtest::ComponentBook book;
};

TEST_F(ScratchLayer, TheBrushAndItsScale) {
    // "0", an empty string and "x" all fall back to scale 1. With two children the layer makes its
    // own nameless brush; with three it takes the third.
    struct Case {
        std::string custom;
        int children;
        float scale;
    } cases[] = {{"0", 2, 1}, {"", 2, 1}, {"x", 2, 1}, {"0.5", 2, 0.5f}, {"1.5", 3, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        ORVScratch* scratch = layer(c.custom, c.children);
        ASSERT_NE(scratch->brush, nullptr);
        EXPECT_FLOAT_EQ(scratch->brush->getScale(), c.scale);
        EXPECT_EQ(scratch->brush->getParent(), scratch);
        EXPECT_EQ(scratch->brush->getName(), c.children > 2 ? "child2" : "");
        // What is left on the canvas is its old value times one minus the brush's alpha: a solid
        // brush leaves nothing, a half transparent one leaves half, and the brush's own colour
        // never shows.
        EXPECT_EQ(scratch->brush->getBlendFunc(), (BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA}));
        EXPECT_EQ(scratch->cover->getName(), "child1");
        scratch->removeFromParent();
    }
    EXPECT_FLOAT_EQ(ORVScratch::brushScaleOf("0.75"), 0.75f);
    EXPECT_FLOAT_EQ(ORVScratch::brushScaleOf("2"), 2.0f);
}

TEST_F(ScratchLayer, ASecondEnterChangesNothingAndTooFewChildrenMakeItInert) {
    ORVScratch* scratch = layer("", 2);
    book.h().step(1);
    RenderTexture* canvas = scratch->canvas;
    FMOD::Channel* channel = scratch->soundChannel;
    ASSERT_TRUE(canvas && channel);
    int channels = 0;
    book.manager()->audioManager->generalGroup->getNumChannels(&channels);
    {
        // Keeps the layer alive while it has no parent; without it the removal could free it
        // before it is added again.
        RefPtr<Node> hold(scratch);
        scratch->removeFromParentAndCleanup(false);
        book.scene->addChild(scratch);
    }
    book.h().step(1);
    int after = 0;
    book.manager()->audioManager->generalGroup->getNumChannels(&after);
    // A second setup that opened another channel would show up here, even if the layer's own
    // pointer looked right.
    EXPECT_EQ(after, channels);
    EXPECT_EQ(scratch->canvas, canvas);
    EXPECT_EQ(scratch->soundChannel, channel);
    EXPECT_EQ(scratch->getChildrenCount(), 3u); // revealed, brush, canvas
    EXPECT_EQ(scratch->cover->getName(), "child1");
    scratch->resetScratch();
    RefPtr<Image> image(canvas->newImage());
    EXPECT_EQ(image->getPixel(64, 64) & 0xff, 255u);

    // Cleared so that the count below is this layer's message alone.
    book.h().logs().clear();
    ORVScratch* inert = layer("", 1);
    EXPECT_EQ(inert->canvas, nullptr);
    EXPECT_EQ(book.h().logs().count("needs the revealed picture and the cover"), 1u);
    // Nothing is checked after these touches: the test passes if they run through without a
    // canvas.
    book.h().touchDown(1, Vec2(10, 10));
    book.h().touchMove(1, Vec2(20, 10));
    book.h().touchUp(1, Vec2(20, 10));
    book.h().step(2);
}

} // namespace
