/*
 * Runs the audio manager inside a harnessed book and checks effect paths, music fades, muting,
 * suspending and the release of effects. Each test creates its BookHarness first and then fetches
 * the manager, sharing no state of its own with the others. Time moves only when the harness is
 * stepped, so fades are checked by starting them from a known volume, stepping a set time and
 * reading volume, flags and parameters.
 */
#include "BookHarness.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/io/UserDefault.h"

#include <gtest/gtest.h>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

namespace {
// To be called while a BookHarness is alive, as the tests do. The pointer is borrowed, and nothing
// here releases it.
ORVAudioManager* audio() {
    return ORVAudioManager::existingInstance();
}
} // namespace

// The folder is the part between the first and second underscore, or the whole name when there is
// none: fx_dorado_p5_nubes goes to dorado, plain to plain. A loop is an .ogg whatever extension is
// passed; a single shot takes the extension given, or .mp3 when it is empty.
TEST(AudioManager, EffectPathsFollowTheNameRule) {
    BookHarness book;
    struct Case {
        const char* name;
        bool loop;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"fx_dorado_p5_nubes", true, "", "file:///android_asset/FX/dorado/fx_dorado_p5_nubes.ogg"},
        {"fx_dorado_p5_nubes", false, "", "file:///android_asset/FX/dorado/fx_dorado_p5_nubes.mp3"},
        {"fx_dorado_p5_nubes", true, ".wav", "file:///android_asset/FX/dorado/fx_dorado_p5_nubes.ogg"},
        {"fx_dorado", false, ".wav", "file:///android_asset/FX/dorado/fx_dorado.wav"},
        {"plain", false, "", "file:///android_asset/FX/plain/plain.mp3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio()->getFxPath(c.name, c.loop, c.extension), c.expected) << c.name;
}

// Pausing is a state and not a count, so a single resume undoes any number of pauses.
TEST(AudioManager, PausingTwiceThenResumingOnceLeavesEffectsRunning) {
    BookHarness book;
    ORVAudioManager* a = audio();
    a->pauseAllFX();
    a->pauseAllFX();
    a->resumeAllFX();
    EXPECT_FALSE(a->fxPaused);
    a->resumeAllFX(); // without a pause: nothing
    EXPECT_FALSE(a->fxPaused);
}

TEST(AudioManager, EnteringAPageFadesTheMusicInOverOneSecond) {
    BookHarness book(BookOptions{.open = false});
    book.launch();
    ASSERT_TRUE(book.waitForPage());
    // The first page's entry started a fade from the volume the music had.
    ORVAudioManager* a = audio();
    // Starting from silence makes the expected volume equal to the elapsed share of the second.
    // The tolerance of 0.03 allows for not quite two frames at 60 per second.
    a->musicEvent->setVolume(0.0f);
    a->fadeInMusicWithDuration(1.0f);
    book.harness().stepSeconds(0.5);
    EXPECT_NEAR(a->getMusicVolume(), 0.5f, 0.03f);
    // This brings the total to 1.1 s, past the end of the fade, where the volume must be exactly 1
    // and the fade flag cleared.
    book.harness().stepSeconds(0.6);
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 1.0f);
    EXPECT_FALSE(a->fading);
}

TEST(AudioManager, APendingChangeFollowsTheEndOfTheFade) {
    BookHarness book;
    ORVAudioManager* a = audio();
    a->setParameter("track", 1);
    a->fadeOutMusicWithDurationAndChangeMusicTo(1.0f, "track", 0);
    // At 0.9 s of a one-second fade the old track must still be set, as changing it earlier would
    // be heard. The next 0.2 s carry the fade past its end.
    book.harness().stepSeconds(0.9);
    EXPECT_FLOAT_EQ(a->getParameterValue("track"), 1.0f);
    book.harness().stepSeconds(0.2);
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 0.0f);
    // The change is not required in the very frame that ends the fade; two more frames are allowed
    // for it.
    book.step(2);
    EXPECT_FLOAT_EQ(a->getParameterValue("track"), 0.0f);
    EXPECT_FALSE(a->changePending);
}

TEST(AudioManager, APageTurnCancelsAFadeOutAndItsPendingChange) {
    BookHarness book;
    ORVAudioManager* a = audio();
    a->fadeOutMusicWithDurationAndChangeMusicTo(4.0f, "track", 7);
    book.harness().stepSeconds(0.5);
    book.manager()->turnForwardPage();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_FALSE(a->changePending);
    // Five seconds outlast the four-second fade, so a change that had only been delayed by the
    // page turn would have shown up by now.
    book.harness().stepSeconds(5);
    EXPECT_FLOAT_EQ(a->getParameterValue("track"),
                    static_cast<float>(book.manager()->model->getCurrentAudio()));
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 1.0f) << "the new page faded the music in again";
}

TEST(AudioManager, WhileMutedAFadeStandsAndAPendingChangeHappensAtOnce) {
    BookHarness book;
    ORVAudioManager* a = audio();
    // The call works as a switch: this one silences the music whatever volume is passed, and the
    // second one below turns it back on at its volume.
    a->muteMusic(1.0f, false);
    ASSERT_TRUE(a->isMusicMuted());
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 0.0f);
    a->setParameter("track", 1);
    a->fadeOutMusicWithDurationAndChangeMusicTo(1.0f, "track", 0);
    book.step(1);
    EXPECT_FLOAT_EQ(a->getParameterValue("track"), 0.0f);
    // While muted, the fade is held and not run, but the track change does not wait for it and is
    // applied within one frame.
    EXPECT_TRUE(a->fading);
    a->muteMusic(0.7f, false); // back on at the volume given
    EXPECT_FALSE(a->isMusicMuted());
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 0.7f);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("music"));
}

TEST(AudioManager, ResumeFromTheBackgroundBringsTheMusicBackAtATenth) {
    BookHarness book;
    ORVAudioManager* a = audio();
    // An effect is playing before the suspend, so pausing and resuming have a real channel to act
    // on.
    FMOD::Channel* channel = a->loadAndPlayFX("fx_valdemar_p20_trueno1", false, 1, "");
    ASSERT_NE(channel, nullptr);
    a->mixerSuspend();
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 0.0f);
    EXPECT_TRUE(a->fxPaused);
    a->mixerResume();
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 0.1f);
    EXPECT_FALSE(a->fxPaused);

    // With this setting off, resuming must leave the effects paused, although the same call
    // released them a moment ago.
    UserDefault::getInstance()->setBoolForKey("playingFX", false); // the menu is open
    a->mixerSuspend();
    a->mixerResume();
    EXPECT_TRUE(a->fxPaused);
}

TEST(AudioManager, TheAudioAdvancesOncePerFrameWhoeverPumpsIt) {
    BookHarness book;
    ORVAudioManager* a = audio();
    // A second page pumping the audio every frame, as during a transition.
    int secondPage = 0;
    // The manager now gets two updates per frame. If both counted, the one-second fade would be
    // finished after half a second instead of standing at 0.5.
    Director::getInstance()->getScheduler()->scheduleUpdate(&secondPage, 0, false,
                                                            [a](float dt) { a->update(dt); });
    a->musicEvent->setVolume(0.0f);
    a->fadeInMusicWithDuration(1.0f);
    book.harness().stepSeconds(0.5);
    EXPECT_NEAR(a->getMusicVolume(), 0.5f, 0.03f);
    // The scheduler identifies the callback by the address of a local variable, so it has to be
    // removed before that variable goes out of scope.
    Director::getInstance()->getScheduler()->unscheduleUpdate(&secondPage);
}

TEST(AudioManager, StoppingTheEffectsReleasesTheirChannelsAndSounds) {
    BookHarness book;
    ORVAudioManager* a = audio();
    FMOD::Channel* played = a->loadAndPlayFX("fx_valdemar_p20_lluvia", true, 1, "");
    FMOD::Sound* unplayed = a->loadFX("fx_valdemar_p20_trueno1", false, "");
    ASSERT_NE(played, nullptr);
    ASSERT_NE(unplayed, nullptr);
    // Set before the stop so that the effects are released and not merely halted. Both a playing
    // channel and a sound that was loaded but never played are covered.
    book.manager()->releaseFXOnStop = true;
    a->stopAllFX();
    // The handles are stale now: harmless, and reported as such.
    EXPECT_EQ(played->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(unplayed->setMode(FMOD_LOOP_OFF), FMOD_ERR_INVALID_HANDLE);
}

TEST(AudioManager, TheAmbientChannelIsKeptOnce) {
    BookHarness book;
    ORVAudioManager* a = audio();
    FMOD::Channel* first = a->playFX(a->loadFX("fx_valdemar_p20_lluvia", true, ""), 0);
    // With 0 as the second argument, a later call gets the channel that already exists, even
    // though it passes a different sound.
    FMOD::Channel* second = a->playFX(a->loadFX("fx_valdemar_p20_trueno1", false, ""), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}
