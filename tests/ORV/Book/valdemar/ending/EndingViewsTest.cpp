// The views of the last valdemar pages (the weeping eye, the face, the viscera, the final
// scare's layers and skeleton, the cat) on the demo book's scenes, through their pages.

#include "EndingStory.h"

#include "Book/valdemar/View_valdemar_P23_eye.h"
#include "Book/valdemar/View_valdemar_P24_eyes.h"
#include "Book/valdemar/View_valdemar_P24_mouth.h"
#include "Book/valdemar/View_valdemar_P25_scene.h"
#include "Book/valdemar/View_valdemar_P26_bg.h"
#include "Book/valdemar/View_valdemar_P26_skeleton.h"
#include "Book/valdemar/View_valdemar_P27_cat.h"
#include "Book/valdemar/valdemar_p23.h"
#include "Book/valdemar/valdemar_p26.h"
#include "Utils/ORVSpine.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/Skin.h"
#include "stage/loader/NodeCustomProperty.h"

#include <gtest/gtest.h>

using namespace orvtest;
using skeleton::SkeletonAnimation;
using stage::Vec2;

namespace {
// The centres of the skeleton's boxes, in its own space.
const Vec2 EYE_BOX(0, 720);
const Vec2 JAW_BOX(0, 495);
const Vec2 SKULL_BOX(0, 270);
// Far from every view of page 26.
const Vec2 NOWHERE(60, 1950);

// Shows page 26 as a side effect, then hands out that page's own skeleton view. The result is null
// when the page does not come up as valdemar_p26, so each test asserts on it before touching its
// members.
View_valdemar_P26_skeleton* skeletonOf(Story& story) {
    auto* page = story.show<valdemar_p26>("valdemar", 26);
    return page ? page->skeleton : nullptr;
}

// An empty string stands for "no skin set", so a comparison with a skin's name fails with a
// readable message instead of dereferencing null.
std::string skinOf(const SkeletonAnimation* spine) {
    const skeleton::Skin* skin = spine->getSkeleton()->getSkin();
    return skin ? skin->getName() : "";
}
} // namespace

// Track 0 belongs to the page's idle, and each reaction takes the next free track: eye on 1, eye
// again on 2, jaw on 3, which leaves nextTrack at 4. The eye still answers while the jaw has not
// been hit; once both flags are down, neither part answers.
TEST(ValdemarP26Skeleton, TheEyeTwiceThenTheJawThenNothingMore) {
    Story story;
    View_valdemar_P26_skeleton* view = skeletonOf(story);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->spine, nullptr);
    EXPECT_EQ(animationOn(view->spine), "") << "the setup pose until something plays";

    // The page's first tap lands on the eye: the view hears it first, then the page animates it.
    story.tap(onScreen(view->spine, EYE_BOX));
    EXPECT_EQ(animationOn(view->spine, 1), "ojo");
    EXPECT_EQ(animationOn(view->spine, 0), "reposo");
    EXPECT_EQ(story.plays("fx_valdemar_p26_ojo"), 1);
    EXPECT_EQ(story.plays("fx_valdemar_p26_esqueleto"), 1);
    EXPECT_EQ(story.plays("fx_valdemar_p26_crujidos"), 1);
    // The flag falls at the first hit, yet the next tap on the eye still plays. It records that
    // the part has been hit, not that the part has gone dead.
    EXPECT_FALSE(view->eyeActive);
    EXPECT_TRUE(view->jawActive);

    story.tap(onScreen(view->spine, EYE_BOX));
    EXPECT_EQ(animationOn(view->spine, 2), "ojo")
        << "the part already hit reacts again, on a track of its own";
    EXPECT_EQ(story.plays("fx_valdemar_p26_ojo"), 2);
    story.tap(onScreen(view->spine, JAW_BOX));
    EXPECT_EQ(animationOn(view->spine, 3), "mandibula");
    EXPECT_EQ(story.plays("fx_valdemar_p26_mandibula"), 1);
    EXPECT_FALSE(view->jawActive);

    // Both flags are down now, so these two taps must start no track and no sound: nextTrack stays
    // at 4 and the counts stay at 2 and 1.
    story.tap(onScreen(view->spine, EYE_BOX));
    story.tap(onScreen(view->spine, JAW_BOX));
    EXPECT_EQ(view->nextTrack, 4);
    EXPECT_EQ(animationOn(view->spine, 4), "");
    EXPECT_EQ(story.plays("fx_valdemar_p26_ojo"), 2);
    EXPECT_EQ(story.plays("fx_valdemar_p26_mandibula"), 1);

    // Each reaction's entry freezes as it ends and its track clears; the pose holds.
    story.seconds(1.2);
    // Starts at 1 because track 0 carries the idle, which is no reaction and is not expected to
    // clear.
    for (int track = 1; track <= 3; ++track)
        EXPECT_EQ(animationOn(view->spine, track), "") << track;
}

// The waits lie 0.2 s on either side of the 4.5 s limit, which runs from the page's first tap
// whether or not that tap hit a part.
TEST(ValdemarP26Skeleton, PartsReactFor4point5SecondsAfterThePageAnimatesIt) {
    struct Row {
        bool firstTapOnEye;
        double wait; // after the page's first tap
        Vec2 part;
        bool reacts;
    };
    // The first two rows open with a tap that hits no part, so only the page's own animation
    // starts the time. The last two open on the eye and then try the jaw, whose flag still stands,
    // so a refusal can only come from the time.
    for (const Row& row : {Row{false, 4.3, EYE_BOX, true}, Row{false, 4.7, EYE_BOX, false},
                           Row{true, 4.3, JAW_BOX, true}, Row{true, 4.7, JAW_BOX, false}}) {
        SCOPED_TRACE(testing::Message() << row.firstTapOnEye << " " << row.wait);
        // A new story for each row: the flags, the tracks and the time limit must not carry over
        // from the row before.
        Story story;
        View_valdemar_P26_skeleton* view = skeletonOf(story);
        ASSERT_NE(view, nullptr);
        story.tap(row.firstTapOnEye ? onScreen(view->spine, EYE_BOX) : NOWHERE);
        EXPECT_EQ(animationOn(view->spine, 0), "reposo");
        story.seconds(row.wait);
        // Read just before the second tap rather than assumed, because a first tap on the eye has
        // already used up a track.
        const int track = view->nextTrack;
        story.tap(onScreen(view->spine, row.part));
        EXPECT_EQ(!animationOn(view->spine, track).empty(), row.reacts);
        // A refused tap must not use up a track: the number moves on by one only when the part
        // reacts.
        EXPECT_EQ(view->nextTrack, row.reacts ? track + 1 : track);
    }
}

// The box that is hit decides which animation plays. The skull has one of its own and leaves the
// eye's and the jaw's flags and sounds alone; a box without a matching animation must pass
// silently.
TEST(ValdemarP26Skeleton, OtherBoxesPlayTheirOwnAnimationOrNothing) {
    Story story;
    View_valdemar_P26_skeleton* view = skeletonOf(story);
    ASSERT_NE(view, nullptr);
    story.tap(onScreen(view->spine, SKULL_BOX));
    EXPECT_EQ(animationOn(view->spine, 1), "craneo");
    EXPECT_TRUE(view->eyeActive);
    EXPECT_TRUE(view->jawActive);
    EXPECT_EQ(story.plays("fx_valdemar_p26_ojo") + story.plays("fx_valdemar_p26_mandibula"), 0);

    // A skeleton with a box no animation is named after.
    skeleton::SkeletonJson json(nullptr);
    // One slot with a 100 by 100 box centred on the origin, so the tap at (0, 0) below falls
    // inside it. The data holds no animations at all.
    skeleton::SkeletonData* data = json.readSkeletonData(
        R"({"skeleton": {"spine": "3.6.53"}, "bones": [{"name": "root"}],
            "slots": [{"name": "hueso", "bone": "root", "attachment": "hueso"}],
            "skins": {"default": {"hueso": {"hueso": {"type": "boundingbox", "vertexCount": 4,
                      "vertices": [-50, -50, 50, -50, 50, 50, -50, 50]}}}}})",
        "hueso");
    ASSERT_NE(data, nullptr) << json.getError();
    SkeletonAnimation* bone = SkeletonAnimation::createWithData(data);
    data->release();
    ASSERT_NE(bone, nullptr);
    // The old spine leaves the view before the member is overwritten, so that the tap can only
    // meet the new one.
    view->spine->removeFromParent();
    view->addChild(bone);
    view->spine = bone;
    story.frames();
    // Cleared after the frame has run, so that only what the tap itself logs is counted.
    story.logs().clear();
    story.tap(onScreen(bone, Vec2(0, 0)));
    // The skull took track 1 and this box took track 2, though nothing plays there. A missing
    // animation still spends a track.
    EXPECT_EQ(view->nextTrack, 3);
    EXPECT_EQ(animationOn(bone, 2), "");
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(story.logs().lines().empty()) << story.logs().lines().front();
}

TEST(ValdemarP26Views, AfterTheSwayTakesThemOverEachShowsOneNewSkeletonIdlingAnew) {
    Story story;
    ASSERT_NE(story.show<valdemar_p26>("valdemar", 26), nullptr);
    stage::Node* cam = story.node("pageHolder/cam");
    ASSERT_NE(cam, nullptr);
    struct Row {
        const char* view;
        const char* idle; // "" for none
        std::vector<std::string> skeletons;
    };
    for (const Row& row : {Row{"bg", "reposo", {"spine_valdemar_p26_fondo", "spine_valdemar_p26_brillos"}},
                           Row{"doctor", "animation", {"spine_valdemar_p26_doctor1"}},
                           Row{"mocus1", "reposo", {"spine_valdemar_p26_moco1"}},
                           Row{"mocus2", "reposo", {"spine_valdemar_p26_moco2"}},
                           Row{"pomp1", "reposo", {"spine_valdemar_p26_pompa1"}},
                           Row{"pomp2", "reposo", {"spine_valdemar_p26_pompa2"}},
                           Row{"skeleton", "", {"spine_valdemar_p26_esqueleto"}}}) {
        SCOPED_TRACE(row.view);
        stage::Node* view = story.node(row.view, cam);
        ASSERT_NE(view, nullptr);
        const std::vector<SkeletonAnimation*> shown = skeletonsIn(view);
        // The count shows that no earlier skeleton is left beside the new ones, and it guards the
        // indexing of both lists below.
        ASSERT_EQ(shown.size(), row.skeletons.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // Loads the named skeleton once more and compares data pointers. This relies on the
            // loader sharing one data object for each name; with a copy for each load, the check
            // would fail even for the right skeleton.
            stage::RefPtr<SkeletonAnimation> same(ORVSpine::loadSpineNamed(row.skeletons[i], 1, "", ""));
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(shown[i]->getSkeletonData(), same->getSkeletonData()) << row.skeletons[i];
            EXPECT_EQ(animationOn(shown[i]), row.idle);
            // The row with no idle has nothing on track 0, so there is no entry whose time could
            // be read.
            if (*row.idle) {
                EXPECT_LT(shown[i]->getCurrent(0)->getTrackTime(), 0.1f) << "started with the take-over";
            }
        }
    }
    // The background shows two skeletons, but its spine member points to neither. Code that needs
    // them has to look among the children.
    EXPECT_EQ(static_cast<View_valdemar_P26_bg*>(story.node("bg", cam))->spine, nullptr);
}

TEST(ValdemarP27Cat, TheShadowsSkinOnlyForZero) {
    Story story;
    ASSERT_NE(story.show<stage::Node>("valdemar", 27), nullptr);
    auto* cat = story.node<View_valdemar_P27_cat>("cat");
    auto* shadow = story.node<View_valdemar_P27_cat>("catShadow");
    ASSERT_NE(cat, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(skinOf(cat->spine), "gato") << "property 1";
    EXPECT_EQ(skinOf(shadow->spine), "sombra") << "property 0";
    EXPECT_EQ(animationOn(cat->spine), "reposo");
    // A value that is neither 0 nor 1, and no property at all: both must fall back to the cat's
    // skin.
    for (const char* property : {"gris", ""}) {
        View_valdemar_P27_cat* other = View_valdemar_P27_cat::create();
        // The property is attached before the view joins the page, and the spine is looked at only
        // after it has joined.
        if (*property) stage::NodeCustomProperty::attach(other, property);
        story.run.manager()->currentPageNode->addChild(other);
        ASSERT_NE(other->spine, nullptr);
        EXPECT_EQ(skinOf(other->spine), "gato") << "'" << property << "'";
    }
    // A tap on the cat only spends its gate.
    story.tap(centreOf(cat->spine));
    EXPECT_FALSE(cat->canAnimate);
    EXPECT_EQ(animationOn(cat->spine), "reposo");
}

// Two tracks work side by side: track 0 goes from "inicio" to "tap" to empty, while track 1 keeps
// "reposo" throughout.
TEST(ValdemarP25Viscera, TheFirstTapOnThemPlaysTapOnceWhileTheirPulseGoesOn) {
    Story story;
    stage::Node* page = story.show<stage::Node>("valdemar", 25);
    ASSERT_NE(page, nullptr);
    auto* viscera = dynamic_cast<View_valdemar_P25_scene*>(findBelow(page, "viscera"));
    ASSERT_NE(viscera, nullptr);
    ASSERT_NE(viscera->spine, nullptr);
    EXPECT_EQ(animationOn(viscera->spine, 0), "inicio");
    EXPECT_EQ(animationOn(viscera->spine, 1), "reposo");
    story.tap(centreOf(viscera->spine));
    EXPECT_EQ(animationOn(viscera->spine, 0), "tap");
    story.seconds(1.2);
    EXPECT_EQ(animationOn(viscera->spine, 0), "") << "nothing follows the tap";
    // Track 0 is empty by now, so a second "tap" would show at once if the view still accepted it.
    story.tap(centreOf(viscera->spine));
    story.frames();
    EXPECT_EQ(animationOn(viscera->spine, 0), "");
    EXPECT_EQ(animationOn(viscera->spine, 1), "reposo");
}

TEST(ValdemarP23Eye, OnlyItsPageMakesItWeepAndOnlyOnce) {
    Story story;
    auto* page = story.show<valdemar_p23>("valdemar", 23);
    ASSERT_NE(page, nullptr);
    View_valdemar_P23_eye* eye = page->eye;
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(eye->spine, nullptr);
    EXPECT_EQ(animationOn(eye->spine), "inicio");

    // Without the page's rectangle only the eye itself could answer: it does not.
    stage::Node* rect = page->rect;
    page->rect = nullptr;
    story.tap(centreOf(eye->spine));
    EXPECT_EQ(animationOn(eye->spine), "inicio");
    EXPECT_TRUE(eye->canAnimate);
    // Only the page's pointer was cleared, not the node, so putting it back restores the page as
    // it was.
    page->rect = rect;

    eye->animate();
    EXPECT_EQ(animationOn(eye->spine), "tap");
    // "reposo" is queued behind "tap" on the same track. The null check comes first because the
    // next line reads through the entry.
    ASSERT_NE(eye->spine->getCurrent(0)->getNext(), nullptr);
    EXPECT_EQ(eye->spine->getCurrent(0)->getNext()->getAnimation()->getName(), "reposo");
    EXPECT_EQ(story.plays("fx_valdemar_p23_Lagrima"), 1);
    story.seconds(1.2);
    EXPECT_EQ(animationOn(eye->spine), "reposo");
    // The second call must change neither the animation nor the sound count, even though the first
    // weeping has ended.
    eye->animate();
    story.frames();
    EXPECT_EQ(animationOn(eye->spine), "reposo");
    EXPECT_EQ(story.plays("fx_valdemar_p23_Lagrima"), 1);
}

TEST(ValdemarP24Face, TheEyesAndTheTongueLoopAndATapOnlySpendsTheirGate) {
    Story story;
    stage::Node* page = story.show<stage::Node>("valdemar", 24);
    ASSERT_NE(page, nullptr);
    auto* eyes = dynamic_cast<View_valdemar_P24_eyes*>(findBelow(page, "eyes"));
    auto* tongue = dynamic_cast<View_valdemar_P24_mouth*>(findBelow(page, "tongue"));
    ASSERT_NE(eyes, nullptr);
    ASSERT_NE(tongue, nullptr);
    for (SkeletonAnimation* spine : {eyes->spine, tongue->spine}) {
        ASSERT_NE(spine, nullptr);
        EXPECT_EQ(animationOn(spine), "animation");
        EXPECT_TRUE(spine->getCurrent(0)->getLoop());
    }
    story.tap(centreOf(eyes->spine));
    EXPECT_FALSE(eyes->canAnimate);
    // Each view has a gate of its own: spending the eyes' gate leaves the tongue's open.
    EXPECT_TRUE(tongue->canAnimate);
    story.tap(centreOf(tongue->spine));
    EXPECT_FALSE(tongue->canAnimate);
    story.seconds(1.5);
    EXPECT_EQ(animationOn(eyes->spine), "animation");
    EXPECT_EQ(animationOn(tongue->spine), "animation");
}
