// The views of valdemar pages 10 to 18 (waves, circles, ghosts, spirals, the doctor, the
// apparitions, the zombie) on the demo book's scenes. Their pages come later, so each test
// registers the readers their page would.

#include "ValdemarStory.h"

#include "Book/valdemar/View_valdemar_P10_background.h"
#include "Book/valdemar/View_valdemar_P10_circle.h"
#include "Book/valdemar/View_valdemar_P10_frame.h"
#include "Book/valdemar/View_valdemar_P10_spiral.h"
#include "Book/valdemar/View_valdemar_P10_valdemar.h"
#include "Book/valdemar/View_valdemar_P11_spiral.h"
#include "Book/valdemar/View_valdemar_P15_doctor.h"
#include "Book/valdemar/View_valdemar_P15_images.h"
#include "Book/valdemar/View_valdemar_P18_zombie.h"
#include "Book/valdemar/valdemar_p15.h"
#include "Pages/ORVPage.h"
#include "Pages/ORVReaders.h"
#include "Utils/ORVParallax2.h"
#include "skeleton/Slot.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/render/Grid3D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using orvtest::Valdemar;
using skeleton::SkeletonAnimation;
using stage::Vec2;

namespace {
// Has to run before a page is shown, because the loader leaves out nodes whose class has no
// reader. View_valdemar_P10_spiral is not in the list, and the test that expects a scene to drop
// that node depends on its absence.
void registerViews() {
    ORVReaders::add<ORVParallax2, View_valdemar_P10_background, View_valdemar_P10_circle,
                    View_valdemar_P10_frame, View_valdemar_P10_valdemar, View_valdemar_P11_spiral,
                    View_valdemar_P15_doctor, View_valdemar_P15_images, View_valdemar_P18_zombie>();
}

// Returns the direct children that are skeletons, in child order. One that sits deeper, such as
// the skeleton inside the waves' grid, is not found. The pointers are borrowed and stay good only
// as long as the node keeps its children.
std::vector<SkeletonAnimation*> skeletonsOf(const stage::Node* node) {
    std::vector<SkeletonAnimation*> found;
    for (stage::Node* child : node->getChildren())
        if (auto* s = dynamic_cast<SkeletonAnimation*>(child)) found.push_back(s);
    return found;
}

// The tests add this up beside the book's own frames to keep time, and state their tolerances as
// multiples of it, since an event is noticed only at the next frame.
constexpr double FRAME = 1.0 / 60.0;

// A view of a layer that the page's parallax container has taken over, by name.
template <class T = stage::Node> T* inParallax(Valdemar& book, const std::string& name) {
    // Searches depth first: a child's whole subtree is tried before its next sibling, and the
    // first match wins. It is a std::function because a plain lambda cannot call itself by name.
    std::function<stage::Node*(stage::Node*)> below = [&](stage::Node* n) -> stage::Node* {
        for (stage::Node* child : n->getChildren()) {
            if (child->getName() == name) return child;
            if (stage::Node* found = below(child)) return found;
        }
        return nullptr;
    };
    stage::Node* container = book.node("pageHolder/parallaxContainer");
    // Null can mean no container, no node of that name, or a node of another class.
    return dynamic_cast<T*>(container ? below(container) : nullptr);
}
} // namespace

// Follows one view through a long stay, a second entry and the start of a page turn. The skeleton
// has to be a child of the grid, since that is how the grid's waves reach it.
TEST(ValdemarP10Views, TheBackgroundWavesForEverFlatensAsThePageLeavesAndKeepsOneGridOnReentry) {
    registerViews();
    Valdemar book;
    ASSERT_NE(book.show(10), nullptr);
    auto* waves = inParallax<View_valdemar_P10_background>(book, "waves");
    ASSERT_NE(waves, nullptr);
    ASSERT_NE(waves->grid, nullptr);
    ASSERT_NE(waves->spine, nullptr);
    EXPECT_EQ(waves->spine->getParent(), waves->grid) << "the skeleton is drawn through the grid";
    EXPECT_EQ(Valdemar::animation(waves->spine), "reposo");
    book.seconds(25); // past one 20 s round of the waves
    ASSERT_NE(waves->grid->getGrid(), nullptr);
    EXPECT_TRUE(waves->grid->getGrid()->isActive());
    // Exactly one action after 25 s: none would mean the waves ended with their first round, and
    // more would mean that rounds pile up.
    EXPECT_EQ(waves->grid->getNumberOfRunningActions(), 1u);

    // Entered again (as a container does): one grid, holding the one new skeleton.
    stage::RefPtr<stage::Node> keep(waves);
    stage::Node* layer = waves->getParent();
    // The layer gives up its reference here; keep, taken above, holds the view alive until it is
    // added back.
    layer->removeChild(waves, true);
    layer->addChild(waves);
    book.frames(2);
    // The children are counted instead of trusting the grid member, which would look right even if
    // a second grid had been added beside the first.
    int grids = 0;
    for (stage::Node* child : waves->getChildren())
        if (auto* grid = dynamic_cast<stage::NodeGrid*>(child)) {
            ++grids;
            EXPECT_EQ(grid, waves->grid);
            EXPECT_EQ(grid->getChildrenCount(), 1u);
        }
    EXPECT_EQ(grids, 1);
    EXPECT_TRUE(waves->grid->getGrid()->isActive());

    // Leaving: flat from the first frame of the exit transition.
    auto* page = dynamic_cast<ORVPage*>(book.page());
    ASSERT_NE(page, nullptr);
    page->turnForwardPage();
    // Two frames are enough to see the change while the turn is still under way; a grid flattened
    // only at the end would still be active here.
    book.frames(2);
    EXPECT_FALSE(waves->grid->getGrid()->isActive());
}

// The spawner is watched from outside: on each frame its skeleton children are compared with those
// known so far, a new pointer being a birth and a missing one the end of a life. Intervals and
// lifetimes are worked out from those times.
TEST(ValdemarP10Views, CirclesComeAtAFixedIntervalHalfSpeedTurnedAndLive3Point9Seconds) {
    registerViews();
    // Seeded before the page is shown, so the interval and the angles drawn on entry are the same
    // in each run.
    stage::Random::seed(21);
    Valdemar book;
    ASSERT_NE(book.show(10), nullptr);
    auto* circles = inParallax<View_valdemar_P10_circle>(book, "circles");
    ASSERT_NE(circles, nullptr);
    std::vector<double> born;
    std::map<SkeletonAnimation*, double> bornAt;
    std::vector<double> lives;
    std::size_t most = 0;
    double now = 0;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        // Half-way through, one step is a tap instead of a frame. It is booked as two frames, for
        // the press and the release, so that now stays level with the book's clock.
        if (frame == 6 * 60) {
            book.tap(Vec2(768, 424)); // the spawner has no reaction
            now += 2 * FRAME;
            EXPECT_TRUE(circles->canAnimate);
        } else {
            book.frames();
            now += FRAME;
        }
        std::vector<SkeletonAnimation*> shown = skeletonsOf(circles);
        for (SkeletonAnimation* c : shown)
            if (!bornAt.count(c)) {
                bornAt[c] = now;
                born.push_back(now);
                const skeleton::TrackEntry* entry = c->getCurrent(0);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(Valdemar::animation(c), "reposo");
                EXPECT_FALSE(entry->getLoop());
                EXPECT_EQ(entry->getTimeScale(), 0.5f);
                // The turn is drawn from 0 up to but not including 120 degrees.
                EXPECT_GE(c->getRotation(), 0);
                EXPECT_LT(c->getRotation(), 120);
            }
        // Entries are erased once their circle is gone. This matters because a later circle may
        // get the same address, and would not be counted as a birth if the old key were still
        // there.
        for (auto it = bornAt.begin(); it != bornAt.end();) {
            if (std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
                lives.push_back(now - it->second);
                it = bornAt.erase(it);
            } else {
                ++it;
            }
        }
        // By 5 s the first circle has lived out its time and the number shown is steady. With a
        // life of 3.9 s, an interval of 0.9 s gives 3.9 / 0.9 = 4.3, so at least 4 at once, and
        // 0.7 s gives 5.6, so at most 6.
        if (now > 5) most = std::max(most, shown.size());
        if (now > 5) {
            EXPECT_GE(shown.size(), 4u) << "at " << now;
        }
    }
    ASSERT_GE(born.size(), 10u);
    // The first circle comes one whole interval after entry, so its time must itself lie in the
    // range of 0.7 to 0.9 s, give or take the frames of measuring.
    EXPECT_GE(born[0], 0.7 - FRAME);
    EXPECT_LE(born[0], 0.9 + 2 * FRAME) << "nothing before the first interval";
    // The gap between the first two births is the measure for the later ones. An interval drawn
    // anew for each circle would drift from it by more than a frame and a half.
    for (std::size_t i = 2; i < born.size(); ++i)
        EXPECT_NEAR(born[i] - born[i - 1], born[1] - born[0], 1.5 * FRAME) << "drawn once per entry";
    EXPECT_LE(most, 6u);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(lives.empty());
    for (double life : lives)
        EXPECT_NEAR(life, 3.9, 2 * FRAME);
}

// Runs 31 s of frames and checks two things side by side: the figure's slow darkening, and the
// first ghost from its birth to its end. The ghosts are siblings of the figure's own skeleton, so
// they are told apart by pointer.
TEST(ValdemarP10Views, TheFigureDarkensUnderItsArmAndShedsOneFadingAdditiveGhostAtATime) {
    registerViews();
    stage::Random::seed(7);
    Valdemar book;
    ASSERT_NE(book.show(10), nullptr);
    auto* figure = book.node<View_valdemar_P10_valdemar>("pageHolder/valdemar");
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->spine, nullptr);
    EXPECT_EQ(figure->spine->getName(), "spine");
    // The skeleton is added by the view and must stay below the arm that the scene supplies, hence
    // order 0 against 1.
    EXPECT_EQ(figure->getChildByName("arm")->getLocalZOrder(), 1);
    EXPECT_EQ(figure->spine->getLocalZOrder(), 0);

    // These hold the first ghost only. A firstGhost of 0 means none has been seen, and a gone of 0
    // that it is still there.
    SkeletonAnimation* ghost = nullptr;
    double now = 0, firstGhost = 0, gone = 0;
    for (int frame = 0; frame < 31 * 60; ++frame) {
        book.frames();
        now += FRAME;
        std::vector<SkeletonAnimation*> ghosts;
        for (SkeletonAnimation* s : skeletonsOf(figure))
            if (s != figure->spine) ghosts.push_back(s);
        // Checked on each frame, so two ghosts that overlap even briefly stop the test.
        ASSERT_LE(ghosts.size(), 1u) << "at " << now;
        if (!ghosts.empty() && !ghost && firstGhost == 0) {
            ghost = ghosts[0];
            firstGhost = now;
            EXPECT_EQ(ghost->getBlendFunc(), (stage::BlendFunc{stage::blend::SRC_ALPHA, stage::blend::ONE}));
            // The ghost fades in from nothing, so on the frame it is first seen its opacity may
            // have risen by a step or two at most.
            EXPECT_LE(ghost->getOpacity(), 2);
            EXPECT_EQ(ghost->getDisplayedColor(), stage::Color3B::WHITE) << "ghosts are not tinted";
            EXPECT_EQ(ghost->getCurrent(0)->getTimeScale(), 0.8f);
        }
        // The window is one frame wide and centred on 1.5 s, so it catches a single frame even
        // though now is a sum of rounded steps. The ghost is read here well inside its 4.5 s life;
        // later only the fact that it was seen is used.
        if (ghost && firstGhost > 0 && now - firstGhost > 1.5 - FRAME / 2 &&
            now - firstGhost < 1.5 + FRAME / 2) {
            EXPECT_NEAR(ghost->getOpacity(), 110, 1);
        }
        if (ghost && gone == 0 && ghosts.empty()) gone = now;
        // The darkening takes 30 s from 255 to 150, a drop of 105. At 15 s half of that is gone:
        // 255 - 52.5 = 202.5, with 2 allowed for rounding and the extra frame.
        if (frame == 15 * 60) {
            EXPECT_NEAR(figure->spine->getColor().r, 255 - 105 * 0.5, 2) << "half-way dark";
        }
    }
    // The first ghost comes between 5 and 8 s after entry, with a few frames allowed for
    // measuring.
    EXPECT_GE(firstGhost, 5 - FRAME);
    EXPECT_LE(firstGhost, 8 + 2 * FRAME);
    EXPECT_NEAR(gone - firstGhost, 4.5, 2 * FRAME);
    EXPECT_EQ(figure->spine->getColor(), stage::Color3B(150, 150, 150));
}

// Covers two views of different classes that behave alike: a tap on them closes their gate but
// leaves the running loop as it was.
TEST(ValdemarLoopingViews, LoopOnAndATapInsideOnlyDisarms) {
    registerViews();
    struct Case {
        int page;
        std::string path, idle;
    };
    for (const Case& c : {Case{10, "pageHolder/parallaxContainer/frameLayer/frame", "reposo"},
                          Case{11, "pageHolder/spiral", "animation"}}) {
        SCOPED_TRACE(c.path);
        Valdemar book;
        ASSERT_NE(book.show(c.page), nullptr);
        // On page 10 the parallax container has taken the frame over, so it is found by name; the
        // path in the table then serves only the trace. Page 11 is looked up by its path.
        stage::Node* view = c.page == 10 ? inParallax(book, "frame") : book.node(c.path);
        ASSERT_NE(view, nullptr);
        // The casts are unchecked and rely on the page number to tell the class, here and where
        // canAnimate is read below.
        SkeletonAnimation* spine = c.page == 10 ? static_cast<View_valdemar_P10_frame*>(view)->spine
                                                : static_cast<View_valdemar_P11_spiral*>(view)->spine;
        ASSERT_NE(spine, nullptr);
        // Kept so that the same entry can be recognised after the tap. A loop set again would have
        // the same animation name but be a new entry.
        const skeleton::TrackEntry* idle = spine->getCurrent(0);
        EXPECT_EQ(Valdemar::animation(spine), c.idle);
        EXPECT_TRUE(idle->getLoop());
        const stage::Rect box = spine->getBoundingBox();
        book.tap(view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
        book.seconds(2);
        EXPECT_EQ(spine->getCurrent(0), idle) << "the idle loop runs on";
        EXPECT_GT(idle->getTrackTime(), 2);
        const bool armed = c.page == 10 ? static_cast<View_valdemar_P10_frame*>(view)->canAnimate
                                        : static_cast<View_valdemar_P11_spiral*>(view)->canAnimate;
        EXPECT_FALSE(armed);
    }
}

// The view is tested twice over: created directly, to see how it draws and answers a touch, and
// then named in a scene file, to see that the loader skips it. No reader is registered for it at
// any point.
TEST(ValdemarLoopingViews, TheUnregisteredSpiralBlendsWithTheColourBelowAndNoBookSceneBuildsIt) {
    Valdemar book;
    ASSERT_NE(book.show(11), nullptr);
    // A skeleton of its name beside the book: the frame's, its loop renamed.
    book.copySkeleton("Spines/valdemar/p10/", "spine_valdemar_p10_bordeoscuro", "spine_valdemar_p10_espiral",
                      {{"\"reposo\"", "\"animation\""}});
    const std::string root = book.fixtureFolder();

    // The copied skeleton files above have to exist before this, as the view loads them by their
    // fixed name.
    auto* spiral = View_valdemar_P10_spiral::create();
    ASSERT_NE(spiral, nullptr);
    book.page()->addChild(spiral);
    ASSERT_NE(spiral->spine, nullptr);
    ASSERT_NE(spiral->spine->getCurrent(0), nullptr);
    // These factors give source × destination + destination × destination alpha. On an opaque
    // ground, a source of 0.5 over 0.4 gives 0.5 × 0.4 + 0.4 = 0.6, so the spiral brightens the
    // colour below and leaves black black.
    EXPECT_EQ(spiral->spine->getBlendFunc(),
              (stage::BlendFunc{stage::blend::DST_COLOR, stage::blend::DST_ALPHA}));
    EXPECT_EQ(Valdemar::animation(spiral->spine), "animation");
    EXPECT_TRUE(spiral->spine->getCurrent(0)->getLoop());
    book.tap(spiral->convertToWorldSpace(Vec2(0, 100)));
    EXPECT_FALSE(spiral->canAnimate);
    EXPECT_EQ(Valdemar::animation(spiral->spine), "animation");

    // A scene file that names it: the node is left out, as every class without a reader.
    std::ofstream(root + "spiral.csb")
        << R"({"version": 1, "root": {"class": "Node", "name": "page", "children": [)"
        << R"({"class": "View_valdemar_P10_spiral", "name": "spiral"}, {"class": "Node", "name": "after"}]}})";
    // The stream above was a temporary that closed at the end of its statement, so the file is
    // complete when it is read here.
    stage::RefPtr<stage::Node> scene(stage::SceneLoader::createNode(root + "spiral.csb"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getChildByName("spiral"), nullptr);
    // The sibling listed after the spiral shows that the loader dropped one node and went on, and
    // did not give up on the rest of the scene.
    EXPECT_NE(scene->getChildByName("after"), nullptr);
}

// The doctor uses two tracks: 0 for "inicio" and then "tap", and 1 for "reposo", which goes on
// underneath. That is why track 0 may end up empty without the figure standing still.
TEST(ValdemarP15Views, TheDoctorPlaysTapOnceOnTheFirstTouchAnywhere) {
    registerViews();
    Valdemar book;
    ASSERT_NE(book.show(15), nullptr);
    auto* doctor = book.node<View_valdemar_P15_doctor>("background/doctor");
    ASSERT_NE(doctor, nullptr);
    ASSERT_NE(doctor->spine, nullptr);
    EXPECT_EQ(Valdemar::animation(doctor->spine, 0), "inicio");
    EXPECT_EQ(Valdemar::animation(doctor->spine, 1), "reposo");
    book.tap(Vec2(50, 50)); // far from him
    EXPECT_EQ(Valdemar::animation(doctor->spine, 0), "tap");
    EXPECT_FALSE(doctor->spine->getCurrent(0)->getLoop());
    book.seconds(1.2);
    EXPECT_EQ(Valdemar::animation(doctor->spine, 0), "") << "nothing after it";
    EXPECT_EQ(Valdemar::animation(doctor->spine, 1), "reposo");
    // This second tap is on the doctor himself, 400 above his origin, so its lack of effect cannot
    // be put down to the place.
    book.tap(Valdemar::worldOf(doctor) + Vec2(0, 400));
    book.frames();
    EXPECT_EQ(Valdemar::animation(doctor->spine, 0), "") << "one-shot";
}

// Mouth and eye are two nodes of one class, told apart by customProperty. The test holds them
// disarmed, arms each once, and then touches both in two rounds: the mouth arms itself again after
// its clip, and the eye does not.
TEST(ValdemarP15Views, ImagesWaitForTheirPageThenTheMouthAnswersEachTimeAndTheEyeOnce) {
    registerViews();
    struct Case {
        std::string device;
        int page;
        std::string holder;
    };
    // The phone's holder is empty here because it is searched for below.
    for (const Case& c : {Case{"ipad", 15, "background/"}, Case{"iphone", 25, ""}}) {
        SCOPED_TRACE(c.device);
        Valdemar book(c.device);
        ASSERT_NE(book.show(c.page), nullptr);
        // The tablet page's first touch would arm both 4.5 s later: spent here, the views alone count.
        if (auto* page = dynamic_cast<valdemar_p15*>(book.page())) page->canAnimate = false;
        std::string holder = c.holder;
        if (c.device == "iphone") {
            // Wherever the phone scene holds them.
            std::function<std::string(stage::Node*, std::string)> pathTo = [&](stage::Node* n,
                                                                               std::string path) {
                // Gives the path of the node that holds mouthSpine, ending in a slash: found under
                // a child x, it is "x/". An empty result from a child means nothing was found
                // there, since a path below a child has at least its slash. If the mouth hangs
                // directly on the page the result is empty too, which is then the right prefix.
                for (stage::Node* child : n->getChildren()) {
                    if (child->getName() == "mouthSpine") return path;
                    std::string deeper = pathTo(child, path + child->getName() + "/");
                    if (!deeper.empty()) return deeper;
                }
                return std::string();
            };
            holder = pathTo(book.page(), "");
        }
        auto* mouth = book.node<View_valdemar_P15_images>(holder + "mouthSpine");
        // The eye is expected under the same holder as the mouth.
        auto* eye = book.node<View_valdemar_P15_images>(holder + "eyeSpine");
        ASSERT_NE(mouth, nullptr);
        ASSERT_NE(eye, nullptr);
        ASSERT_NE(mouth->spine, nullptr);
        ASSERT_NE(eye->spine, nullptr);
        EXPECT_EQ(mouth->customProperty, "boca");
        EXPECT_EQ(eye->customProperty, "ojo");
        // Worked out again for each touch, because the box can change with the pose.
        auto centre = [](View_valdemar_P15_images* v) {
            const stage::Rect box = v->spine->getBoundingBox();
            return v->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
        };
        for (View_valdemar_P15_images* image : {mouth, eye}) {
            // The page of the phone may arm them on entry; the tablet's waits.
            image->canAnimate = false;
            book.tap(centre(image));
            EXPECT_EQ(Valdemar::animation(image->spine), "inicio") << "not armed: nothing";
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            for (View_valdemar_P15_images* image : {mouth, eye}) {
                // Armed by hand in the first round only, so what happens in the second shows which
                // view has armed itself.
                if (round == 0) image->setCanAnimate();
                // Press and release are kept apart so that the animation, its speed and its sound
                // are read straight after the press.
                book.down(centre(image));
                const bool acts = round == 0 || image == mouth;
                // In the second round the eye's track is empty: its "tap" ended in the first round
                // and nothing was queued behind it.
                EXPECT_EQ(Valdemar::animation(image->spine), acts ? "tap" : "") << image->customProperty;
                if (acts) {
                    EXPECT_EQ(image->spine->getCurrent(0)->getTimeScale(), 0.4f);
                    EXPECT_EQ(Valdemar::playing(image->fx), 1);
                }
                book.up(centre(image));
                book.frames();
            }
            // One second of animation at speed 0.4 takes 1 / 0.4 = 2.5 s, so this wait ends just
            // after it.
            book.seconds(2.6); // "tap" lasts 1 s at 0.4
            EXPECT_TRUE(mouth->canAnimate);
            EXPECT_FALSE(eye->canAnimate);
            EXPECT_EQ(Valdemar::animation(mouth->spine), "") << "the idle does not come back";
        }
    }
}

namespace {
// Shared start for the zombie tests: page 18 shown, the zombie found and its callback counted. If
// the page or the node is missing, zombie stays null, so each test has to assert it before
// anything else, centre() included. The listener holds this object's address, so a run must not be
// copied or moved.
struct ZombieRun {
    Valdemar book;
    View_valdemar_P18_zombie* zombie = nullptr;
    int callbacks = 0;

    ZombieRun() {
        registerViews();
        // The record of vibrations belongs to Device and not to the book, so it would otherwise
        // still hold those of an earlier test.
        stage::Device::clearVibrations();
        if (!book.show(18)) return;
        zombie = book.node<View_valdemar_P18_zombie>("pageHolder/brinSpine");
        if (zombie) zombie->setOnBlockAnimationEventListener([this] { ++callbacks; });
    }
    Vec2 centre() const {
        const stage::Rect box = zombie->spine->getBoundingBox();
        return zombie->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }
};
} // namespace

// Two rounds show the ordinary reaction, which leads back to the idle and opens the gate again.
// The third tap takes the other branch: nothing is queued, both sounds play, the callback fires
// once, and the zombie stays closed to touches.
TEST(ValdemarP18Zombie, TwoTapsReactAndTheThirdTransformsForTheRestOfTheVisit) {
    ZombieRun run;
    ASSERT_NE(run.zombie, nullptr);
    View_valdemar_P18_zombie* zombie = run.zombie;
    ASSERT_NE(zombie->spine, nullptr);
    EXPECT_EQ(Valdemar::animation(zombie->spine), "reposo");
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        run.book.down(run.centre());
        EXPECT_EQ(Valdemar::animation(zombie->spine), "tap");
        // The idle is queued behind the reaction already at the press, so no later step has to
        // bring it back.
        ASSERT_NE(zombie->spine->getCurrent(0)->getNext(), nullptr);
        EXPECT_EQ(zombie->spine->getCurrent(0)->getNext()->getAnimation()->getName(), "reposo");
        EXPECT_EQ(Valdemar::playing(zombie->fx), 1);
        // Builds a list of tap copies of 0.5, that is one after the first tap and two after the
        // second; the round parentheses matter, as braces would list the two numbers themselves.
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>(tap, 0.5f));
        EXPECT_EQ(zombie->taps, tap);
        run.book.up(run.centre());
        // Half a second puts the next tap in the middle of the 1 s clip. With the 0.6 s further
        // down the total passes 1 s, so the idle is back and the gate open.
        run.book.seconds(0.5);
        run.book.tap(run.centre()); // during "tap": nothing
        EXPECT_EQ(zombie->taps, tap);
        EXPECT_FALSE(zombie->canAnimate);
        run.book.seconds(0.6); // "tap" lasts 1 s; no mix: "reposo" takes over at its end
        EXPECT_EQ(Valdemar::animation(zombie->spine), "reposo");
        EXPECT_TRUE(zombie->canAnimate);
    }
    run.book.down(run.centre());
    EXPECT_EQ(Valdemar::animation(zombie->spine), "transformacion");
    EXPECT_EQ(zombie->spine->getCurrent(0)->getNext(), nullptr);
    // The reaction's own sound still plays on the third tap, together with that of the
    // transformation.
    EXPECT_EQ(Valdemar::playing(zombie->fx), 1);
    EXPECT_EQ(Valdemar::playing(zombie->transformFx), 1);
    EXPECT_EQ(run.callbacks, 1);
    EXPECT_EQ(stage::Device::getVibrations().size(), 3u);
    EXPECT_FALSE(zombie->active);
    run.book.up(run.centre());
    // Long enough for the transformation to run out, so the taps that follow meet a finished
    // zombie and not just a busy one.
    run.book.seconds(2);
    for (int later = 0; later < 3; ++later)
        run.book.tap(run.centre());
    EXPECT_EQ(zombie->taps, 3);
    EXPECT_EQ(run.callbacks, 1);
    EXPECT_EQ(stage::Device::getVibrations().size(), 3u);
    EXPECT_EQ(Valdemar::animation(zombie->spine), "") << "it holds the transformed pose";
    // The track is empty, but the slot keeps the attachment the animation set last, and this is
    // what keeps the changed body on show.
    EXPECT_EQ(zombie->spine->findSlot("body")->getAttachmentName(), "transformacion");
}

// Calling animate() goes straight to the transformation and past the counting of taps: the
// callback and the transformation's sound come, but no vibration and no reaction sound.
TEST(ValdemarP18Zombie, ATapOutsideCountsNothingAndThePageCanTransformItAtOnce) {
    ZombieRun run;
    ASSERT_NE(run.zombie, nullptr);
    View_valdemar_P18_zombie* zombie = run.zombie;
    run.book.tap(Vec2(40, 1990));
    EXPECT_EQ(zombie->taps, 0);
    EXPECT_TRUE(zombie->canAnimate);
    EXPECT_EQ(Valdemar::animation(zombie->spine), "reposo");

    zombie->animate();
    EXPECT_EQ(Valdemar::animation(zombie->spine), "transformacion");
    EXPECT_EQ(run.callbacks, 1);
    EXPECT_EQ(Valdemar::playing(zombie->transformFx), 1);
    EXPECT_EQ(Valdemar::playing(zombie->fx), 0);
    EXPECT_TRUE(stage::Device::getVibrations().empty());
    // A tap after the direct call must count nothing either, so the gate is closed whichever way
    // the transformation was started.
    run.book.tap(run.centre());
    EXPECT_EQ(zombie->taps, 0);

    // Without a callback the transformation plays alone.
    View_valdemar_P18_zombie* bare = View_valdemar_P18_zombie::create();
    // This second zombie has no listener set, so animate() has to cope with an empty callback. It
    // is put on the page first, and its spine is read only after that.
    run.book.page()->addChild(bare);
    bare->animate();
    EXPECT_EQ(Valdemar::animation(bare->spine), "transformacion");
}
