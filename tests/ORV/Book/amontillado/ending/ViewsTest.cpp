// The views of amontillado's pages 20 to 24, in their pages' scenes (so taken over by the
// parallax where their pages put them) and, for the rats, in a scene of their own.

#include "Book/amontillado/View_amontillado_P20_fortunato.h"
#include "Book/amontillado/View_amontillado_P21_montresor.h"
#include "Book/amontillado/View_amontillado_P23_montresor.h"
#include "Book/amontillado/View_amontillado_P24_rat.h"
#include "Book/amontillado/amontillado_p20.h"
#include "Book/amontillado/amontillado_p21.h"
#include "Book/amontillado/amontillado_p22.h"
#include "Book/amontillado/amontillado_p23.h"
#include "Book/amontillado/amontillado_p24.h"
#include "Ending.h"
#include "Lighting/ORVLight.h"
#include "skeleton/Bone.h"
#include "stage/core/Device.h"
#include "stage/io/FileUtils.h"
#include "stage/render/ProgramState.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

#include <filesystem>

using orvtest::lengthOf;
using orvtest::playing;
using orvtest::skeletonsUnder;
using orvtest::Story;
using stage::Vec2;

namespace {
// The middle of the skeleton's box, on the screen.
template <class V> Vec2 middleOf(const V* view) {
    // The box is given in the coordinates of the skeleton's parent, the view, so it is the view
    // that converts its middle to the screen. The view must have a skeleton, since the pointer is
    // not checked here.
    const stage::Rect box = view->spine->getBoundingBox();
    return view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}

// Reads the brightness the shader is given, not a value kept by the light. Without a program
// state, or without the uniform, the result is -1, which lies outside the range the flicker test
// accepts and so fails there instead of crashing.
float brightnessOf(const stage::Node* node) {
    std::vector<float> value;
    const stage::ProgramState* state = node->getProgramState();
    if (!state || !state->getUniformValue("u_brightness", value) || value.empty()) return -1;
    return value[0];
}
} // namespace

TEST(AmontilladoP20Fortunato, GreyAndTremblingInHisSetupPoseUntilAnyFirstTouch) {
    for (const auto& [device, number] : {std::pair{"ipad", 20}, std::pair{"iphone", 23}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p20>("amontillado", number);
        ASSERT_NE(page, nullptr);
        View_amontillado_P20_fortunato* view = page->fortunato;
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->spine, nullptr);
        // The parallax took him over: the first skeleton went, the second is grey and trembles.
        EXPECT_EQ(skeletonsUnder(view), 1);
        bool moved = false;
        // Each offset may be 0 by chance, so the loop bounds all of them but asks for just one
        // that differs from the origin. The limit of 2 applies to each axis separately.
        for (int frame = 0; frame < 30; ++frame) {
            story.frames();
            const Vec2 offset = view->spine->getPosition();
            EXPECT_LE(std::abs(offset.x), 2.0f);
            EXPECT_LE(std::abs(offset.y), 2.0f);
            moved = moved || offset != Vec2();
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(view->spine->getColor(), stage::Color3B(200, 200, 200));
        // playing gives an empty string when no animation is on the track.
        EXPECT_EQ(playing(view->spine), "") << "the setup pose";

        // Clears what earlier tests or the other device's pass recorded, so that the list below
        // holds this tap's vibration alone.
        stage::Device::clearVibrations();
        // The corner of the screen is used on purpose: the view reacts to a touch anywhere, not to
        // a hit on its box.
        story.tap(Vec2(3, 3)); // far from him
        EXPECT_EQ(playing(view->spine), "entrada");
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        // Each animation is waited out by its own length to see the next in the chain: "entrada"
        // once, "reposo" once, then "reposolento", which loops and is therefore the end state.
        story.seconds(lengthOf(view->spine, "entrada"));
        EXPECT_EQ(playing(view->spine), "reposo");
        story.seconds(lengthOf(view->spine, "reposo"));
        EXPECT_EQ(playing(view->spine), "reposolento");
        EXPECT_TRUE(view->spine->getCurrent(0)->getLoop());

        // By now the loop is running. A second reaction would show as "entrada" again or as a
        // second vibration.
        story.tap(Vec2(768, 1000)); // later touches do nothing
        story.seconds(0.5);
        EXPECT_EQ(playing(view->spine), "reposolento");
        EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
        // The grey and the tremble are not tied to the wait for the touch: the colour is the same
        // and the offset is still within 2 after it.
        EXPECT_EQ(view->spine->getColor(), stage::Color3B(200, 200, 200));
        EXPECT_LE(std::abs(view->spine->getPositionX()), 2.0f);
    }
}

TEST(AmontilladoP21Montresor, OneHitLaughsAndHoldsMontresorWhileFortunatoLoops) {
    Story story;
    ASSERT_NE(story.show<amontillado_p21>("amontillado", 21), nullptr);
    auto* view = story.node<View_amontillado_P21_montresor>("lastBrick");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->spine, nullptr);
    EXPECT_EQ(story.loads("fx_amontillado_p21_risaHisterica"), 1);

    // A miss must leave the view armed, so canAnimate is still true and track 0 still has its
    // first animation.
    story.tap(Vec2(40, 1950)); // outside the box
    EXPECT_TRUE(view->canAnimate);
    EXPECT_EQ(playing(view->spine), "montresor");

    // The laugh replaces the animation on track 0, while track 1 keeps "fortunato". The two
    // figures share one skeleton, and the tracks let one change without the other.
    story.tap(middleOf(view));
    EXPECT_EQ(playing(view->spine), "tap");
    EXPECT_EQ(playing(view->spine, 1), "fortunato");
    EXPECT_EQ(story.plays("fx_amontillado_p21_risaHisterica"), 1);

    // The margin of 0.1 s makes sure that "tap" has left the track; with nothing queued, the track
    // is then empty.
    story.seconds(lengthOf(view->spine, "tap") + 0.1f);
    EXPECT_EQ(playing(view->spine), "") << "nothing queued after the laugh";
    skeleton::Bone* montresor = view->spine->findBone("montresor");
    skeleton::Bone* fortunato = view->spine->findBone("fortunato");
    ASSERT_NE(montresor, nullptr);
    ASSERT_NE(fortunato, nullptr);
    // An empty track no longer moves the bone, so it should keep the angle at which the laugh left
    // it. The angle is read now and compared after a quarter of a second.
    const float held = montresor->rotation;
    EXPECT_NE(held, 0);
    // Read at the same moment as the other bone, so that one wait shows both that Montresor is
    // still and that Fortunato moves.
    const float before = fortunato->rotation;
    story.seconds(0.25);
    EXPECT_EQ(montresor->rotation, held) << "the last pose of the laugh";
    EXPECT_NE(fortunato->rotation, before) << "track 1 goes on";
    EXPECT_EQ(playing(view->spine, 1), "fortunato");

    // The second hit on the same spot has to do nothing: no animation starts, and the sound is
    // neither played nor loaded again.
    story.tap(middleOf(view));
    story.seconds(0.2);
    EXPECT_EQ(playing(view->spine), "");
    EXPECT_EQ(story.plays("fx_amontillado_p21_risaHisterica"), 1);
    EXPECT_EQ(story.loads("fx_amontillado_p21_risaHisterica"), 1);
}

TEST(AmontilladoP23Montresor, TapsShowNothingAndTheLightFlickersOnceTheTransitionHasEnded) {
    Story story;
    auto* before = story.show<amontillado_p22>("amontillado", 22);
    ASSERT_NE(before, nullptr);
    story.frames(2);
    // The turn has to go through the page itself, because the test needs a real transition to be
    // under way.
    before->turnForwardPage(); // with the page-turn transition
    story.frames();
    // Makes sure that the transition scene is running; without it the check for a missing light
    // would prove nothing.
    ASSERT_NE(dynamic_cast<stage::TransitionScene*>(stage::Director::getInstance()->getRunningScene()),
              nullptr);
    // The manager already names the new page as the current one while the transition still shows
    // both.
    auto* page = dynamic_cast<amontillado_p23*>(story.run.manager()->currentPageNode);
    ASSERT_NE(page, nullptr);
    auto* view = story.node<View_amontillado_P23_montresor>("pageHolder/montresor");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->spine, nullptr);
    ASSERT_NE(view->flicker, nullptr);
    // The flicker object exists by now, but after these frames the skeleton must still have no
    // light on it.
    story.frames(10);
    EXPECT_FALSE(ORVLight::hasPointLight(view->spine)) << "no light during the transition";

    // Long enough for the transition to end, which the next check confirms by the type of the
    // running scene.
    story.seconds(1.2);
    ASSERT_EQ(dynamic_cast<stage::TransitionScene*>(stage::Director::getInstance()->getRunningScene()),
              nullptr);
    ASSERT_TRUE(ORVLight::hasPointLight(view->spine));
    // Over 180 frames, or 3 s, each sample pairs the brightness the shader gets with the flicker's
    // period at that moment.
    const orvtest::FlickerSeen seen = orvtest::watchFlicker(story, 180, [&] {
        return std::pair{brightnessOf(view->spine), view->flicker->getPeriod()};
    });
    orvtest::expectFlicker(seen, 0.8f, 1.0f, 0.05f, 0.07f, 0.12f, 10);

    // The tap lands on the figure, yet the position, the idle and the number of skeletons have to
    // stay the same.
    const Vec2 place = view->spine->getPosition();
    story.tap(middleOf(view));
    story.seconds(0.5);
    EXPECT_FALSE(view->canAnimate);
    EXPECT_EQ(playing(view->spine), "reposo");
    EXPECT_EQ(view->spine->getPosition(), place);
    EXPECT_EQ(skeletonsUnder(view), 1);

    // Entering again keeps the flicker it made first.
    const ORVCracklingLight* flicker = view->flicker.get();
    // The parent may hold the last reference, so the view is retained across the move and released
    // once it has been added again. The parent has to be read before the removal.
    view->retain();
    stage::Node* parent = view->getParent();
    // Passing false leaves the view's actions and timers in place, so this is a move out and in
    // again, not a teardown.
    view->removeFromParentAndCleanup(false);
    parent->addChild(view);
    view->release();
    EXPECT_EQ(view->flicker.get(), flicker);
}

TEST(AmontilladoP24Rat, TheReactionComesBackWithTheIdleAndLivesApartFromTheGlow) {
    Story story;
    auto* page = story.show<amontillado_p24>("amontillado", 24);
    ASSERT_NE(page, nullptr);
    // The size has to be checked before the first rat is taken from the list.
    ASSERT_EQ(page->rats.size(), 2u);
    View_amontillado_P24_rat* rat = page->rats[0];
    ASSERT_NE(rat->spine, nullptr);
    // Taken over by the parallax: a new skeleton and the sound loaded again.
    EXPECT_EQ(skeletonsUnder(rat), 1);
    // One load is for the skeleton made first and one for the skeleton made when the parallax took
    // the rat over.
    EXPECT_EQ(story.loads("fx_amontillado_p24_rata1"), 2);
    EXPECT_EQ(playing(rat->spine), "reposo");
    EXPECT_EQ(playing(rat->spine, 1), "luz");

    story.tap(middleOf(rat));
    EXPECT_EQ(playing(rat->spine), "tap");
    EXPECT_EQ(story.plays("fx_amontillado_p24_rata1"), 1);
    story.tap(middleOf(rat)); // during "tap"
    EXPECT_EQ(story.plays("fx_amontillado_p24_rata1"), 1);

    // The glow is on track 1 and the reaction on track 0, so starting the transition in the middle
    // of "tap" must leave "tap" running.
    rat->startTransition(); // does not touch the reaction
    EXPECT_EQ(playing(rat->spine), "tap");
    EXPECT_EQ(playing(rat->spine, 1), "transicion");
    // At half speed the transition takes twice its length, which the waits below account for.
    EXPECT_EQ(rat->spine->getCurrent(1)->getTimeScale(), 0.5f);

    // "reposo" takes over 0.3 s before the end of "tap" (the mix): armed again.
    story.seconds(lengthOf(rat->spine, "tap") - 0.3f + 0.05f);
    EXPECT_EQ(playing(rat->spine), "reposo");
    EXPECT_TRUE(rat->canAnimate);
    story.tap(middleOf(rat));
    EXPECT_EQ(playing(rat->spine), "tap");
    EXPECT_EQ(story.plays("fx_amontillado_p24_rata1"), 2);

    // Twice the length covers the whole transition at half speed, even without the time that has
    // already passed.
    story.seconds(2 * lengthOf(rat->spine, "transicion"));
    EXPECT_EQ(playing(rat->spine, 1), "oscuro");
    story.seconds(1);
    story.tap(middleOf(rat)); // the glow is out
    EXPECT_EQ(playing(rat->spine), "tap");
    EXPECT_EQ(story.plays("fx_amontillado_p24_rata1"), 3);

    rat->startTransition(); // again: from the start, at half speed, then dark again
    EXPECT_EQ(playing(rat->spine, 1), "transicion");
    // A track time of 0 shows that the transition was started afresh and not left at its end.
    EXPECT_EQ(rat->spine->getCurrent(1)->getTrackTime(), 0);
    EXPECT_EQ(rat->spine->getCurrent(1)->getTimeScale(), 0.5f);
    // After one length of real time the transition is only half done; the second length finishes
    // it and "oscuro" follows.
    story.seconds(lengthOf(rat->spine, "transicion"));
    EXPECT_EQ(playing(rat->spine, 1), "transicion");
    story.seconds(lengthOf(rat->spine, "transicion"));
    EXPECT_EQ(playing(rat->spine, 1), "oscuro");
}

TEST(AmontilladoP24Rat, AnEmptyPropertyNamesTheBareRatAndAMissingSkeletonLeavesItInert) {
    Story story;
    // The bare rat's skeleton, from the book's first rat.
    const std::string root = story.run.h.writablePath();
    const std::filesystem::path folder = std::filesystem::path(root) / "Spines/amontillado/p24";
    // Creates the missing parent folders too, as the path mirrors the book's folder below the
    // writable one.
    std::filesystem::create_directories(folder);
    const std::filesystem::path book =
        std::filesystem::path(story.run.h.resourceRoot()) / "Spines/amontillado/p24";
    // copy_file fails when the target already exists, so the writable folder must not hold these
    // files from an earlier run.
    std::filesystem::copy_file(book / "spine_amontillado_p24_rata1.json",
                               folder / "spine_amontillado_p24_rata.json");
    std::filesystem::copy_file(book / "spine_amontillado_p24_rata1.png",
                               folder / "spine_amontillado_p24_rata.png");
    std::string atlas = stage::FileUtils::getInstance()->getStringFromFile(
        (book / "spine_amontillado_p24_rata1.atlas").string());
    // An atlas names its image inside the text, so renaming the files is not enough. The nine
    // characters of "rata1.png" are replaced by the new name; if they were not found, replace
    // would throw.
    atlas.replace(atlas.find("rata1.png"), 9, "rata.png");
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        atlas, (folder / "spine_amontillado_p24_rata.atlas").string()));
    // Without this the copied files would lie outside the folders that are searched for the
    // skeleton.
    stage::FileUtils::getInstance()->addSearchPath(root);

    // Registers the view's class, so that the scene written below can create it by name.
    ORVReaders::add<View_amontillado_P24_rat>();
    // The scene's root is of the class amontillado_p22, so the manager is moved to that page
    // first.
    story.run.moveTo("amontillado", 22);
    const std::string scene = root + "rats.csb";
    // The first rat has no custom property and so asks for the name without a suffix. The second
    // has "9", for which there are no files.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        R"({"version": 1, "root": {"class": "amontillado_p22", "name": "page", "children": [
            {"class": "View_amontillado_P24_rat", "name": "bare", "position": [400, 500]},
            {"class": "View_amontillado_P24_rat", "name": "lost", "position": [1100, 500], "custom": "9"}]}})",
        scene));
    // Emptied before the scene is shown, so that the count further down covers the loading and the
    // second entry together.
    story.logs().clear();
    ASSERT_NE(story.run.show(scene), nullptr);
    auto* bare = story.node<View_amontillado_P24_rat>("bare");
    auto* lost = story.node<View_amontillado_P24_rat>("lost");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(bare->spine, nullptr) << "spine_amontillado_p24_rata";
    EXPECT_EQ(playing(bare->spine, 1), "luz");
    EXPECT_EQ(lost->spine, nullptr);
    // Entering again (as under a container) does not ask for the files again.
    lost->retain();
    stage::Node* parent = lost->getParent();
    lost->removeFromParentAndCleanup(false);
    parent->addChild(lost);
    lost->release();
    EXPECT_EQ(lost->spine, nullptr);
    EXPECT_EQ(story.logs().count("spine_amontillado_p24_rata9"), 1u) << "logged once";

    // Neither sound is in the book: the taps play nothing and nothing fails.
    story.tap(middleOf(bare));
    EXPECT_EQ(playing(bare->spine), "tap");
    EXPECT_TRUE(story.played().empty());
    // Both calls reach a view whose spine is null. The transition has to return without effect,
    // and the tap near its position must leave it armed.
    lost->startTransition();
    story.tap(Vec2(1100, 520));
    EXPECT_TRUE(lost->canAnimate);
    // Runs frames after the taps, so that anything they left scheduled gets its turn.
    story.seconds(1);
}
