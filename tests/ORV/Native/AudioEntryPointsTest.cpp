/*
 * Follows the app's window being hidden and shown from the Java activity through the native entry
 * points to the audio manager. The activity's calls only hand the work over, so each needs a frame
 * before its effect can be read. Coming back takes effect only while a scene is running.
 */
#include "../Pages/PageFixture.h"
#include "BookHarness.h"
#include "Managers/ORVAudioManager.h"
#include "Native/ORVNativeEntryPoints.h"
#include "java/Activity.h"

#include <gtest/gtest.h>

namespace {
// The -1 stands for no music event, so it cannot pass for a silent 0.
float musicVolume(const ORVAudioManager* audio) {
    float volume = -1;
    if (audio->musicEvent) audio->musicEvent->getVolume(&volume);
    return volume;
}
} // namespace

TEST(AudioEntryPoints, TheAppGoingAwayAndComingBackReachTheAudioOnTheMainThread) {
    orvtest::BookRun run;
    ASSERT_TRUE(ORVNativeEntryPoints::registerNatives());
    ORVAudioManager* audio = run.manager()->audioManager;
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->musicEvent, nullptr);
    // Full volume first, so that the fall to 0 can be seen.
    audio->changeMusicVolume(1.0f);

    // Before any scene runs, coming back does nothing.
    ASSERT_EQ(stage::Director::getInstance()->getRunningScene(), nullptr);
    ASSERT_TRUE(java::Activity::onWindowHidden());
    EXPECT_FALSE(audio->fxPaused) << "handed to the main thread, not run on the caller's";
    run.h.step();
    EXPECT_TRUE(audio->fxPaused);
    EXPECT_FLOAT_EQ(musicVolume(audio), 0.0f);
    ASSERT_TRUE(java::Activity::onWindowShown());
    run.h.step();
    EXPECT_TRUE(audio->fxPaused);
    EXPECT_FLOAT_EQ(musicVolume(audio), 0.0f);

    ASSERT_NE(run.show("ORV/escenas/ipad/cover/cover_p1_ipad.csb"), nullptr);
    ASSERT_TRUE(java::Activity::onWindowShown());
    run.h.step();
    EXPECT_FALSE(audio->fxPaused);
    // The music returns at 0.1 and not at the 1.0 set before the app was hidden.
    EXPECT_FLOAT_EQ(musicVolume(audio), 0.1f);
}

TEST(AudioEntryPoints, TheProgramMakesThemKnownWhenItStarts) {
    orvtest::LoopbackSite site;
    // Clears the Java side first, so the entry points the activity reaches must have been made
    // known by the BookHarness created next.
    java::JavaRuntime::getInstance()->reset();
    orvtest::BookHarness book;
    ASSERT_NE(ORVAudioManager::existingInstance(), nullptr);
    ASSERT_TRUE(java::Activity::onWindowHidden());
    book.step();
    EXPECT_TRUE(ORVAudioManager::existingInstance()->fxPaused);
    ASSERT_TRUE(java::Activity::onWindowShown());
    book.step();
    EXPECT_FALSE(ORVAudioManager::existingInstance()->fxPaused);
}
