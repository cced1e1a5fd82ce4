// Valdemar pages 6 to 9, 19, 20 and the phone's page 39: the letter, the coughing old man in
// his lit parallax room, the spirals, and the storm that strikes at each tap with the torch, a
// vibration and a thunder, while the rain loops and the dialog fades in.

#include "ValdemarStory.h"

#include "Book/valdemar/View_valdemar_P20_room.h"
#include "Book/valdemar/valdemar_p19.h"
#include "Book/valdemar/valdemar_p20.h"
#include "Book/valdemar/valdemar_p39_iphone.h"
#include "Book/valdemar/valdemar_p6.h"
#include "Book/valdemar/valdemar_p7.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "java/Flashlight.h"
#include "stage/base/Random.h"
#include "stage/core/Clock.h"
#include "stage/core/Device.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using orvtest::Valdemar;
using stage::Vec2;

namespace {
constexpr double FRAME = 1.0 / 60.0;

// Opens the storm's page, number 20 on the iPad and 30 on the phone, and finds the room in it. The
// room stays null if the page fails, so tests check it before onStorm() or thunderOf().
struct Storm {
    Valdemar book;
    valdemar_p20* page = nullptr;
    View_valdemar_P20_room* room = nullptr;

    explicit Storm(const std::string& device = "ipad") : book(device) {
        // The records of the torch and the vibrations are static and outlive a test, so they are
        // emptied before the page can add to them.
        java::Flashlight::reset();
        stage::Device::clearVibrations();
        page = book.show<valdemar_p20>(device == "ipad" ? 20 : 30);
        if (page) room = book.node<View_valdemar_P20_room>("pageHolder/room");
    }
    Vec2 onStorm() const { return Valdemar::centreOf(room->spine); }
    // Which thunder a touch began playing (-1: none), the others silenced first.
    int thunderOf(const Vec2& at) {
        // Stops the whole group, the rain included, so that a thunder left from an earlier strike
        // is not taken for the new one.
        ORVAudioManager::sharedORVAudioManager()->generalGroup->stop();
        book.down(at);
        int which = -1;
        for (std::size_t i = 0; i < room->fxList.size(); ++i)
            if (Valdemar::playing(room->fxList[i]) > 0) which = static_cast<int>(i);
        book.up(at);
        return which;
    }
};
} // namespace

TEST(ValdemarP20Storm, AStrikeLightsTheTorchForHalfASecondVibratesAndThundersOnce) {
    Storm s;
    ASSERT_NE(s.room, nullptr);
    ASSERT_NE(s.room->spine, nullptr);
    ASSERT_EQ(s.room->fxList.size(), 4u);
    EXPECT_EQ(Valdemar::animation(s.room->spine, 0), "reposo");
    // Kept to show later that the second track still runs the very same entry, and was not merely
    // restarted with the same name.
    const skeleton::TrackEntry* tongue = s.room->spine->getCurrent(1);
    ASSERT_NE(tongue, nullptr);
    EXPECT_EQ(Valdemar::animation(s.room->spine, 1), "lengua");

    // Taken right before the touch, as the torch's half second is measured from here.
    const double struck = stage::Clock::nowSeconds();
    s.book.down(s.onStorm());
    EXPECT_EQ(Valdemar::animation(s.room->spine, 0), "rayo");
    // The return to rest is queued behind the strike at once, so no later call is needed to bring
    // the loop back.
    ASSERT_NE(s.room->spine->getCurrent(0)->getNext(), nullptr);
    EXPECT_EQ(s.room->spine->getCurrent(0)->getNext()->getAnimation()->getName(), "reposo");
    EXPECT_TRUE(s.room->spine->getCurrent(0)->getNext()->getLoop());
    EXPECT_EQ(s.room->spine->getCurrent(1), tongue);
    EXPECT_TRUE(java::Flashlight::isOn());
    EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
    int thunders = 0;
    for (FMOD::Sound* thunder : s.room->fxList)
        thunders += Valdemar::playing(thunder);
    // Summed over all four sounds: one strike must play a single thunder, whichever it is.
    EXPECT_EQ(thunders, 1);
    s.book.up(s.onStorm());
    s.book.seconds(1);
    const auto history = java::Flashlight::history();
    // Exactly one switch on and one off; a third entry would mean that the torch was switched
    // again.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].on);
    EXPECT_FALSE(history[1].on);
    // Two frames of tolerance, about 0.033 s, because a timer can act only when a frame runs.
    EXPECT_NEAR(history[1].time - struck, 0.5, 2 * FRAME);
    EXPECT_EQ(s.room->spine->getCurrent(1), tongue) << "the second loop is never touched";
}

TEST(ValdemarP20Storm, NoStrikeDuringOneOrOutsideTheStormAndTheNextComesWithTheRestLoop) {
    // On the phone the storm does not cover the screen, so a tap can miss it.
    Storm s("iphone");
    ASSERT_NE(s.room, nullptr);
    ASSERT_NE(s.room->spine, nullptr);
    const stage::Rect box = s.room->spine->getBoundingBox();
    // Aims 60 points above the middle of the storm's upper edge, converted from the room's
    // coordinates to the screen's.
    s.book.tap(s.room->convertToWorldSpace(Vec2(box.getMidX(), box.getMaxY())) + Vec2(0, 60));
    EXPECT_TRUE(s.room->canAnimate);
    EXPECT_TRUE(java::Flashlight::history().empty());

    s.book.tap(s.onStorm());
    ASSERT_FALSE(s.room->canAnimate);
    // "rayo" lasts 1 s; the rest loop, mixed in over 0.3 s, takes over at 0.7 s.
    s.book.seconds(0.6);
    s.book.tap(s.onStorm());
    // The two entries are the first strike's on and off, the latter at 0.5 s. An accepted second
    // tap would have added another.
    EXPECT_EQ(java::Flashlight::history().size(), 2u) << "just before the hand-over: nothing";
    EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
    // Brings the waits to 0.75 s, just past the hand-over at 0.7 s, while the strike's full second
    // is not yet over.
    s.book.seconds(0.15);
    EXPECT_EQ(Valdemar::animation(s.room->spine), "reposo");
    EXPECT_TRUE(s.room->canAnimate);
    s.book.tap(s.onStorm());
    EXPECT_EQ(Valdemar::animation(s.room->spine), "rayo");
    EXPECT_EQ(stage::Device::getVibrations().size(), 2u);
}

TEST(ValdemarP20Storm, EachStrikeDrawsOneOfFourThundersAnew) {
    // Seeded before the page opens, so each run draws the same series and the limits below cannot
    // fail by chance.
    stage::Random::seed(2026);
    Storm s;
    ASSERT_NE(s.room, nullptr);
    std::array<int, 4> counts{};
    int repeats = 0, last = -1;
    for (int i = 0; i < 400; ++i) {
        s.room->canAnimate = true; // no need to wait for each strike to end
        const int which = s.thunderOf(s.onStorm());
        ASSERT_GE(which, 0);
        ++counts[static_cast<std::size_t>(which)];
        // Adds 1 when the comparison holds. The starting value of -1 matches no thunder, so the
        // first strike cannot count as a repeat.
        repeats += which == last;
        last = which;
    }
    for (int c : counts) {
        // 400 strikes over four sounds should give about 100 each; 30 either way is some three and
        // a half standard deviations.
        EXPECT_GT(c, 70);
        EXPECT_LT(c, 130);
    }
    EXPECT_GT(repeats, 0) << "the same thunder may follow itself";
}

TEST(ValdemarP20Storm, TurningOrOpeningTheMenuDuringAStrikeLeavesTheTorchOff) {
    for (const char* leave : {"turn", "menu"}) {
        SCOPED_TRACE(leave);
        Storm s;
        ASSERT_NE(s.room, nullptr);
        s.book.tap(s.onStorm());
        // Leaves at 0.2 s, before the strike's own switch-off at 0.5 s, so the torch is still on,
        // as the assertion makes sure.
        s.book.seconds(0.2);
        ASSERT_TRUE(java::Flashlight::isOn());
        if (std::string(leave) == "turn")
            s.page->turnForwardPage();
        else
            s.page->showMenu();
        // Checked with no frame in between: leaving must put the torch out itself and not wait for
        // the timer.
        EXPECT_FALSE(java::Flashlight::isOn());
        // Runs well past the moment of the pending switch-off, so anything that lit the torch
        // again would be seen.
        s.book.seconds(1.5);
        EXPECT_FALSE(java::Flashlight::isOn());
        EXPECT_FALSE(java::Flashlight::history().back().on);
    }
}

TEST(ValdemarP20, TheFirstTouchAnywhereFadesTheDialogInFromTwoToFourSecondsAndTheRainLoops) {
    for (const bool onStorm : {true, false}) {
        SCOPED_TRACE(onStorm ? "on the storm" : "beside it");
        // The phone is used because its storm leaves part of the screen free, which the case
        // "beside it" needs.
        Storm s("iphone");
        ASSERT_NE(s.page, nullptr);
        ASSERT_NE(s.page->dialogPlaceHolder, nullptr);
        stage::Node* dialog = s.page->dialogPlaceHolder;
        EXPECT_EQ(dialog->getChildrenCount(), 1u) << "dialog 1 inside";
        // The rain: a looping channel of the general group, all visit long.
        FMOD::ChannelGroup* general = ORVAudioManager::sharedORVAudioManager()->generalGroup;
        int channels = 0;
        general->getNumChannels(&channels);
        // A single channel before any touch: the rain is already playing and no thunder is.
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(dialog->getOpacity(), 0);
        s.book.tap(onStorm ? s.onStorm() : Vec2(320, 1100));
        s.book.seconds(1);
        s.book.tap(Vec2(320, 1100)); // during the delay: nothing new
        // Ends four frames short of 2 s, so the dialog must still be invisible. Had the tap at 1 s
        // restarted the delay, the fade would begin at 3 s and the half-way check below would find
        // 0.
        s.book.seconds(1 - 4 * FRAME);
        EXPECT_EQ(dialog->getOpacity(), 0);
        s.book.seconds(1);
        EXPECT_NEAR(dialog->getOpacity(), 127, 8) << "eased: half-way at half the fade";
        s.book.seconds(1);
        EXPECT_EQ(dialog->getOpacity(), 255);
        EXPECT_FALSE(s.page->canAnimate);
        s.book.seconds(5);
        // Still there after 9 s, far beyond the sound's length: it loops.
        int rain = 0;
        // The number is read again, since the group may now hold a thunder too. Sounds from the
        // room's list are left out, and exactly one other must remain.
        general->getNumChannels(&channels);
        for (int i = 0; i < channels; ++i) {
            FMOD::Channel* channel = nullptr;
            FMOD::Sound* sound = nullptr;
            general->getChannel(i, &channel);
            if (channel && channel->getCurrentSound(&sound) == FMOD_OK &&
                std::find(s.room->fxList.begin(), s.room->fxList.end(), sound) == s.room->fxList.end())
                ++rain;
        }
        EXPECT_EQ(rain, 1);
    }
}

TEST(ValdemarSpirals, Page19TurnsClockwiseEveryTwoSecondsAndThePhonesPage39BackEveryThree) {
    struct Case {
        std::string device;
        int page;
        double period;
        float turn;
    };
    // Pages 19 and 29 are the same class on the two devices; page 39 exists for the phone and has
    // its own class, period and direction.
    for (const Case& c : {Case{"ipad", 19, 2, 360}, {"iphone", 29, 2, 360}, {"iphone", 39, 3, -360}}) {
        SCOPED_TRACE(c.page);
        Valdemar book(c.device);
        stage::Node* page = book.show(c.page);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(c.page == 39 ? dynamic_cast<valdemar_p39_iphone*>(page) != nullptr
                                 : dynamic_cast<valdemar_p19*>(page) != nullptr);
        stage::Node* spiral = book.node("background/spiral");
        ASSERT_NE(spiral, nullptr);
        // One frame passes before the starting angle is read, so the turning is under way when the
        // measuring begins.
        book.frames();
        const float start = spiral->getRotation();
        // A quarter of the period must give a quarter turn: 90 degrees after 0.5 s, or -90 after
        // 0.75 s on page 39. This catches a wrong direction or an uneven speed, which the full
        // turn alone could hide.
        book.seconds(c.period / 4);
        EXPECT_NEAR(spiral->getRotation() - start, c.turn / 4, 1);
        book.seconds(c.period * 3 / 4);
        EXPECT_NEAR(spiral->getRotation() - start, c.turn, 1);
    }
}
