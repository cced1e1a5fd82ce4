// What every story page and view shares: readers registered by the page, touches heard by the
// view and then the page, the tap gate with each way of arming again, and views that a container
// takes over.

#include "../StoryFixture.h"
#include "Book/alone/View_alone_P4_bug.h"
#include "Book/alone/View_alone_P4_room.h"
#include "Book/alone/View_alone_P5_cape.h"
#include "Book/alone/View_alone_P5_cloud.h"
#include "Book/alone/alone_p4.h"
#include "Book/alone/alone_p5.h"
#include "Book/dorado/View_dorado_P2_warrior.h"
#include "Book/dorado/View_dorado_P4_dementor.h"
#include "Book/dorado/View_dorado_P5_clouds.h"
#include "Book/dorado/View_dorado_P5_crow.h"
#include "Book/dorado/View_dorado_P5_skull.h"
#include "Book/dorado/View_dorado_P5_warrior.h"
#include "Book/dorado/dorado_p2.h"
#include "Book/dorado/dorado_p4.h"
#include "Book/dorado/dorado_p5.h"
#include "Utils/ORVParallax2.h"
#include "skeleton/Animation.h"
#include "stage/nodes/ParallaxNode.h"

#include <gtest/gtest.h>

#include <functional>

using orvtest::Story;
using stage::Vec2;

namespace {
// The box is taken to lie in the view's own coordinates, so pass the view that directly holds the
// spine. The result is true only for the moment of the call, since an animation or a move can
// shift the box.
Vec2 centreOfSpine(const stage::Node* view, const skeleton::SkeletonAnimation* spine) {
    const stage::Rect box = spine->getBoundingBox();
    return view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}

// Looks at direct children only; the bool from the type check adds 0 or 1 to the sum.
int skeletonsBelow(const stage::Node* node) {
    int n = 0;
    for (const stage::Node* child : node->getChildren())
        n += skeleton::SkeletonAnimation::isSkeletonAnimation(child);
    return n;
}
} // namespace

// Both gates must drop from a single tap: the view's claim on the touch may not hide it from the
// page. The drag then starts on the same spot, to show that a view under the finger does not
// swallow a page turn.
TEST(StoryPattern, ATapReachesTheViewThenThePageAndASwipeFromAViewStillTurns) {
    Story story;
    auto* page = story.show<dorado_p2>("dorado", 2);
    ASSERT_NE(page, nullptr);
    auto* rider = story.node<View_dorado_P2_warrior>("background/rider");
    ASSERT_NE(rider, nullptr) << "built as its class: the page registered its reader";
    const Vec2 onRider = centreOfSpine(rider, rider->spine);
    story.tap(onRider);
    EXPECT_FALSE(rider->canAnimate) << "the view claims the touch";
    EXPECT_FALSE(page->canAnimate) << "and the page hears it all the same";
    story.seconds(1);
    // A turning swipe that starts on the view.
    story.run.h.drag(onRider, onRider - Vec2(story.visible().width * 0.6f, 0), 6);
    // The drag ran left over 60 % of the visible width, which turns forward from page 2. The wait
    // lets the turn finish before the model is asked for its page.
    story.seconds(1.5);
    EXPECT_EQ(story.run.manager()->model->getCurrentPage(), 3);
}

// Each row names one view and one way its gate opens again, and the loop at the end puts them all
// through the same steps: a miss, a hit, a second hit while busy, a wait, and a last hit where the
// gate reopens. To cover another view, add a row and leave the loop alone.
TEST(StoryPattern, TheTapGateOfEveryWayOfArmingAgain) {
    struct Row {
        const char* form;
        std::string chapter;
        int page;
        std::string device;
        // Set up on the shown page: the view's gate, a point that hits, one that misses (none for
        // views that take any touch), how many reactions there were so far.
        std::function<bool*(Story&)> gate;
        // Points are functions because the nodes exist only once the page is shown, and because a
        // view may stand elsewhere by the time of the last tap.
        std::function<Vec2(Story&)> inside;
        std::function<Vec2(Story&)> outside;
        std::function<int(Story&)> reactions;
        double rearm; // seconds after the acting tap; < 0: never
    };
    // Adds up the plays of four numbered effects, so a storm counts whichever of them sounded.
    auto thunders = [](Story& s) {
        int n = 0;
        for (int i = 1; i <= 4; ++i)
            n += s.plays("fx_valdemar_p20_trueno" + std::to_string(i));
        return n;
    };
    // The cast is unchecked: use this only in rows that show page 4 of alone.
    auto room = [](Story& s) { return static_cast<alone_p4*>(s.run.manager()->currentPageNode)->room; };
    // Once a parallax container has taken the layers over, the path must start at its inner node;
    // without a container it starts at the page. The inner lambda copies the path pointer, as it
    // is called after this one has returned.
    auto viewNamed = [](const char* path) {
        return [path](Story& s) -> stage::Node* {
            if (auto* parallax = s.node<ORVParallax2>("parallaxContainer"))
                return s.node(path, parallax->parallaxNode);
            return s.node(path);
        };
    };
    const Row rows[] = {
        {"track end", "alone", 4, "ipad", [&](Story& s) { return &room(s)->canAnimate; },
         [](Story&) { return Vec2(100, 100); },  // outside the picture: storms
         [](Story&) { return Vec2(768, 1100); }, // on the picture: no storm
         thunders, 0.7}, // the rest loop takes over from the fright, mixing in its last 0.3 s
        {"clip end", "alone", 4, "iphone",
         [](Story& s) { return &s.node<View_alone_P4_bug>("pageHolder/beetle")->canAnimate; },
         [](Story& s) {
             // The point comes from bugRect and not from the skeleton's box, so the tap follows
             // the rectangle wherever it stands at that moment.
             auto* bug = s.node<View_alone_P4_bug>("pageHolder/beetle");
             return bug->convertToWorldSpace(bug->bugRect->getPosition());
         },
         [](Story&) { return Vec2(50, 1000); }, [](Story& s) { return s.plays("fx_alone_p4_escarabajo"); },
         0.7},
        {"sequence", "dorado", 2, "ipad",
         [](Story& s) { return &s.node<View_dorado_P2_warrior>("background/rider")->canAnimate; },
         [](Story&) { return Vec2(60, 1990); }, nullptr,
         [](Story& s) { return s.plays("fx_dorado_p2_transicionDiaNoche"); }, 0.5},
        {"landing", "dorado", 5, "ipad",
         [=](Story& s) { return &static_cast<View_dorado_P5_crow*>(viewNamed("crow")(s))->canAnimate; },
         [=](Story& s) {
             // The crow is looked up again on each call, so the tap lands on it wherever its last
             // flight ended. The flight's sound depends on the direction, which is why the
             // reactions below add both effects.
             auto* crow = static_cast<View_dorado_P5_crow*>(viewNamed("crow")(s));
             return centreOfSpine(crow, crow->spine);
         },
         [](Story&) { return Vec2(768, 150); },
         [](Story& s) {
             return s.plays("fx_dorado_p5_cuervoDerechaIzquierda") +
                    s.plays("fx_dorado_p5_cuervoIzquierdaDerecha");
         },
         3.9},
        {"one-shot", "alone", 5, "ipad",
         [](Story& s) { return &s.node<View_alone_P5_cloud>("cloud")->canAnimate; },
         [](Story& s) {
             auto* cloud = s.node<View_alone_P5_cloud>("cloud");
             return centreOfSpine(cloud, cloud->spine);
         },
         [](Story&) { return Vec2(100, 100); }, [](Story& s) { return s.plays("fx_alone_p5_nube"); }, -1},
        {"one-shot", "dorado", 4, "ipad",
         [](Story& s) { return &s.node<View_dorado_P4_dementor>("background/dementor")->canAnimate; },
         [](Story&) { return Vec2(60, 60); }, nullptr,
         [](Story& s) {
             // This reaction is read from track 0 and not from a sound: 0 while "inicio" is there,
             // 1 once another animation has replaced it. It cannot count past 1, which is enough
             // for a view that reacts once. Track 0 must still hold an entry when this runs.
             auto* d = s.node<View_dorado_P4_dementor>("background/dementor");
             return d->spine->getCurrent(0)->getAnimation()->getName() == "inicio" ? 0 : 1;
         },
         -1},
        {"no effect", "alone", 5, "ipad",
         [](Story& s) { return &s.node<View_alone_P5_cape>("cape")->canAnimate; },
         [](Story& s) {
             auto* cape = s.node<View_alone_P5_cape>("cape");
             return centreOfSpine(cape, cape->spine);
         },
         [](Story&) { return Vec2(1500, 100); }, [](Story&) { return 0; }, -1},
        {"no effect", "dorado", 5, "ipad",
         [=](Story& s) {
             return &static_cast<View_dorado_P5_skull*>(viewNamed("skull/skullView")(s))->canAnimate;
         },
         [=](Story& s) {
             auto* skull = static_cast<View_dorado_P5_skull*>(viewNamed("skull/skullView")(s));
             return centreOfSpine(skull, skull->spine);
         },
         [](Story&) { return Vec2(1500, 1900); }, [](Story&) { return 0; }, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.form) + ": " + row.chapter + " " + std::to_string(row.page) + " on " +
                     row.device);
        // Each row gets a story of its own on its own device, so no gate or shown page carries
        // over from the row before.
        Story story(row.device);
        ASSERT_NE(story.show<ORVTextPage>(row.chapter, row.page), nullptr);
        story.seconds(1.5); // the raven has landed
        // Points straight at the view's flag, so each later read sees the current state. It holds
        // only while this page and its view stay alive.
        bool* armed = row.gate(story);
        ASSERT_TRUE(*armed);
        const int before = row.reactions(story);
        // A row with nullptr here has an empty function, which tests as false, so the miss is left
        // out for views that take a touch anywhere.
        if (row.outside) {
            story.tap(row.outside(story));
            EXPECT_TRUE(*armed) << "a miss leaves it armed";
            EXPECT_EQ(row.reactions(story), before);
        }
        const Vec2 hit = row.inside(story);
        story.tap(hit);
        EXPECT_FALSE(*armed) << "the hit makes it busy";
        const int one = row.reactions(story);
        // Rows marked "no effect" expect the count to stay as it was, and the others one more. The
        // form is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(one, before + (std::string(row.form) == "no effect" ? 0 : 1));
        story.tap(hit);
        EXPECT_FALSE(*armed);
        EXPECT_EQ(row.reactions(story), one) << "busy: a second hit does nothing";
        if (row.rearm < 0) {
            // Six seconds outlasts the longest wait in the table, 3.9 s, so a gate that merely
            // opened late would be caught.
            story.seconds(6);
            EXPECT_FALSE(*armed) << "never armed again in this visit";
            continue;
        }
        // The two waits bracket the moment of arming. For 0.7 the gate must still be closed after
        // 0.45 s and open after 0.8 s; for the crow's 3.9 the marks are 3.65 s and 4 s.
        story.seconds(row.rearm - 0.25);
        EXPECT_FALSE(*armed) << "not before its time";
        story.seconds(0.35);
        EXPECT_TRUE(*armed) << "armed again in time";
        // The point is asked for again and not taken from hit, since the view may have moved
        // during its reaction.
        story.tap(row.inside(story));
        EXPECT_EQ(row.reactions(story), one + 1);
    }
}

// When the container moves a view under its parallax node, the view leaves one parent and enters
// another, so its entry work runs a second time. The test checks that this replaces the skeleton,
// refreshes what was cached from the first one, and loads no sound again.
TEST(StoryPattern, ViewsTakenOverByTheParallaxShowNewSkeletonsWithoutLoadingTheirSoundsTwice) {
    Story story;
    ASSERT_NE(story.show<dorado_p5>("dorado", 5), nullptr);
    auto* parallax = story.node<ORVParallax2>("parallaxContainer");
    ASSERT_NE(parallax, nullptr);
    stage::Node* layers = parallax->parallaxNode;
    ASSERT_NE(layers, nullptr);
    struct View {
        const char* path;
        const char* idle;
    };
    for (const View& v : {View{"cloudsLayer/clouds", "desplazamiento"},
                          {"skull/skullView", "viento"},
                          {"knight", "capa"},
                          {"crow", "aterrizaje"}}) {
        SCOPED_TRACE(v.path);
        stage::Node* view = story.node(v.path, layers);
        ASSERT_NE(view, nullptr) << "moved into the parallax node";
        EXPECT_EQ(skeletonsBelow(view), 1) << "the first skeleton went with the take-over";
        // The skeleton is expected as the last child; the cast gives null, and the assert stops
        // the test, if something else was added after it.
        auto* spine = dynamic_cast<skeleton::SkeletonAnimation*>(view->getChildren().back());
        ASSERT_NE(spine, nullptr);
        ASSERT_NE(spine->getCurrent(0), nullptr);
        EXPECT_EQ(spine->getCurrent(0)->getAnimation()->getName(), v.idle);
        EXPECT_LT(spine->getCurrent(0)->getTrackTime(), 0.05f) << "its idle started anew";
    }
    auto* clouds = story.node<View_dorado_P5_clouds>("cloudsLayer/clouds", layers);
    // The view keeps a pointer to a track entry. It has to be the new skeleton's entry, as one
    // kept from the first entry would belong to a skeleton that is gone.
    EXPECT_EQ(clouds->entry, clouds->spine->getCurrent(0));
    EXPECT_EQ(clouds->entry->getTimeScale(), 0) << "frozen again";
    auto* crow = story.node<View_dorado_P5_crow>("crow", layers);
    EXPECT_EQ(crow->leftPosition, story.node("leftPosition", crow)->getPosition()) << "the perch read again";
    // The list must be refilled and not extended: three croaks added on each of two entries would
    // make six.
    EXPECT_EQ(crow->croaks.size(), 3u);
    for (const std::string& name : story.run.manager()->audioManager->loadedFXNames)
        EXPECT_EQ(story.loads(name), 1) << name << " loaded twice";
}
