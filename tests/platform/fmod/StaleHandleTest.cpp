/*
 * Checks that handles kept after their object is gone are refused and do not disturb what is still
 * playing. Channels are made stale by stopping, releasing their sound, stealing, stopping their
 * group or releasing the system, and each later call on them must answer FMOD_ERR_INVALID_HANDLE.
 * Mixed sample levels then show which channels are really sounding. Handles that are live but
 * belong to another system are a separate case, refused as FMOD_ERR_INVALID_PARAM.
 */
#include "FmodFixture.h"

namespace fmodtest {
namespace {

// Every channel call on a stale channel: each must say invalid handle and leave the mixer alone.
void expectStale(FMOD::Channel* channel, FMOD::ChannelGroup* group) {
    // The out values start at something other than zero or null, so the checks below prove that a
    // refused call resets them. The sound pointer is only a non-null marker and is never
    // dereferenced.
    float volume = 7.0f;
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(&volume);
    unsigned long long clock = 7, parent = 7;
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->getVolume(&volume), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    EXPECT_EQ(channel->setPaused(false), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->getCurrentSound(&sound), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(sound, nullptr);
    // The group may itself be stale, as in the call after the system's release; the channel's own
    // staleness gives the same answer either way.
    EXPECT_EQ(channel->setChannelGroup(group), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->getDSPClock(&clock, &parent), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(clock, 0u);
    EXPECT_EQ(channel->addFadePoint(0, 1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->setDelay(0, 0, false), FMOD_ERR_INVALID_HANDLE);
}

// The ways a channel loses its handle while its system lives on. The test runs the same checks for
// each.
enum class Staleness { Stopped, SoundReleased, Stolen, GroupStopped };

TEST_F(FmodTest, StaleChannelsAreHarmless) {
    for (Staleness kind :
         {Staleness::Stopped, Staleness::SoundReleased, Staleness::Stolen, Staleness::GroupStopped}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // With only two channels, victim and survivor fill the system, so the next sound has to
        // steal one. With ten there is room and nothing is stolen.
        FMOD::System* system = makeSystem(kind == Staleness::Stolen ? 2 : 10);
        FMOD::ChannelGroup* general = nullptr;
        system->createChannelGroup("general", &general);
        FMOD::ChannelGroup* side = nullptr;
        system->createChannelGroup("side", &side);
        FMOD::Sound* victimSound = stream(system, constantFile("FX/a/victim.wav", 0.5f), true);
        // The group that gets stopped must hold the victim alone, or the survivor would stop with
        // it.
        FMOD::Channel* victim = playIn(system, victimSound, kind == Staleness::GroupStopped ? side : general);
        FMOD::Channel* survivor =
            playIn(system, stream(system, constantFile("FX/a/survivor.wav", 0.25f), true), general);
        switch (kind) {
        case Staleness::Stopped:
            victim->stop();
            break;
        case Staleness::SoundReleased:
            victimSound->release();
            break;
        case Staleness::Stolen:
            // The victim was started first, so it is the oldest channel and the one that is taken.
            playIn(system, stream(system, constantFile("FX/a/thief.wav", 0.125f), true), general);
            break;
        case Staleness::GroupStopped:
            side->stop();
            break;
        }
        system->update();
        expectStale(victim, general);
        // The survivor is untouched and the group lists it alone (with the thief, which came later).
        advance(1024);
        // The survivor gives 0.25 and the thief adds 0.125. A victim still sounding would add its
        // own 0.5.
        EXPECT_FLOAT_EQ(lastSample(), kind == Staleness::Stolen ? 0.375f : 0.25f);
        float volume = 0.0f;
        EXPECT_EQ(survivor->getVolume(&volume), FMOD_OK);
        FMOD::Channel* listed = nullptr;
        EXPECT_EQ(general->getChannel(0, &listed), FMOD_OK);
        // The survivor was added second in three of the cases, so finding it at index 0 shows that
        // the victim has left the list.
        EXPECT_EQ(listed, survivor);

        // After the system's release everything of it is stale.
        system->release();
        // The list holds just this round's system. Clearing it keeps TearDown from releasing it
        // again and lets the next round start afresh.
        systems.clear();
        expectStale(survivor, general);
        int count = -1;
        // Groups, sounds and the system's own handle go stale along with the channels.
        EXPECT_EQ(general->getNumChannels(&count), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(general->setPaused(true), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(victimSound->setMode(FMOD_LOOP_OFF), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(system->update(), FMOD_ERR_INVALID_HANDLE);
    }
}

TEST_F(FmodTest, StaleHandlesStayStaleAcrossManyLaterObjects) {
    // One channel and one sound alive at a time, as a page that plays and releases its effects: the
    // handles a page kept from the first ones must not come to name later ones.
    FMOD::System* system = makeSystem();
    const std::string path = constantFile("FX/a/short.wav", 0.5f, 480);
    FMOD::Sound* firstSound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, 0, &firstSound), FMOD_OK);
    FMOD::Channel* firstChannel = nullptr;
    ASSERT_EQ(system->playSound(firstSound, nullptr, false, &firstChannel), FMOD_OK);
    // Releasing the sound also ends the channel playing it, so this one call makes both kept
    // handles stale.
    firstSound->release();
    float volume = 0.0f;
    // Each round frees one channel and one sound and makes new ones, giving the system 3000
    // chances to hand out a handle equal to an old one. If that happened, a call through the first
    // handles would return FMOD_OK and act on the new object.
    for (int i = 0; i < 3000; ++i) {
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, 0, &sound), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_OK);
        ASSERT_EQ(firstChannel->getVolume(&volume), FMOD_ERR_INVALID_HANDLE) << i;
        ASSERT_EQ(firstSound->setMode(FMOD_LOOP_OFF), FMOD_ERR_INVALID_HANDLE) << i;
        // Stopped each round, so the ten channels never fill up and no stealing takes part in this
        // test.
        channel->stop();
        sound->release();
    }
}

// A stream has a single play position, so playing it again ends the first channel instead of
// adding a second one.
TEST_F(FmodTest, PlayingAStreamAgainRestartsIt) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    FMOD::Sound* sound = stream(system, constantFile("FX/a/held.wav", 0.5f, 4800), false);
    FMOD::Channel* first = playIn(system, sound, general);
    system->update();
    advance(3000);
    FMOD::Channel* second = playIn(system, sound, general);
    system->update();
    EXPECT_EQ(first->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
    int count = 0;
    general->getNumChannels(&count);
    EXPECT_EQ(count, 1);
    // From its start: the whole 4800 frames again.
    advance(4700);
    // 4700 frames after the restart it still sounds. Had it gone on from frame 3000, it would have
    // ended after 1800.
    EXPECT_FLOAT_EQ(lastSample(), 0.5f);
    advance(200);
    // 4700 + 200 = 4900 is past the 4800 frames, so the second channel has ended by itself.
    EXPECT_EQ(second->stop(), FMOD_ERR_INVALID_HANDLE);
}

TEST_F(FmodTest, TheOldestChannelIsStolen) {
    FMOD::System* system = makeSystem(3);
    std::vector<FMOD::Channel*> channels;
    // Three channels for five sounds: the fourth takes the place of channel 0 and the fifth that
    // of channel 1.
    for (int i = 0; i < 5; ++i)
        channels.push_back(
            playIn(system, stream(system, constantFile("FX/a/c" + std::to_string(i) + ".wav", 0.1f), true),
                   nullptr));
    system->update();
    for (int i = 0; i < 5; ++i) {
        float volume = 0.0f;
        EXPECT_EQ(channels[static_cast<size_t>(i)]->getVolume(&volume),
                  i < 2 ? FMOD_ERR_INVALID_HANDLE : FMOD_OK)
            << i;
    }
    advance(512);
    // Three channels of 0.1 remain, so the two stolen ones add nothing.
    EXPECT_NEAR(lastSample(), 0.3f, 1e-6f);
}

TEST_F(FmodTest, ForeignAndStaleArgumentsAreRefused) {
    FMOD::System* one = makeSystem();
    FMOD::System* two = makeSystem();
    FMOD::ChannelGroup* groupOfTwo = nullptr;
    two->createChannelGroup("general", &groupOfTwo);
    FMOD::Sound* soundOfOne = stream(one, constantFile("FX/a/one.wav", 0.5f), true);
    FMOD::Channel* channel = nullptr;
    // The sound is alive but belongs to the other system, which makes it a wrong argument and not
    // an invalid handle.
    EXPECT_EQ(two->playSound(soundOfOne, nullptr, false, &channel), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(one->playSound(soundOfOne, groupOfTwo, false, &channel), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(one->playSound(soundOfOne, nullptr, false, &channel), FMOD_OK);
    // Moving a playing channel is held to the same rule as starting one: its group must come from
    // its own system.
    EXPECT_EQ(channel->setChannelGroup(groupOfTwo), FMOD_ERR_INVALID_PARAM);
    soundOfOne->release();
    EXPECT_EQ(soundOfOne->release(), FMOD_ERR_INVALID_HANDLE);
    // The same sound on its own system now gives the other error, because it has been released.
    EXPECT_EQ(one->playSound(soundOfOne, nullptr, false, &channel), FMOD_ERR_INVALID_HANDLE);
    // Pointers that were never handles are refused as well.
    int junk = 0;
    // The address of a plain int gets the same answer as a stale handle.
    EXPECT_EQ(reinterpret_cast<FMOD::Channel*>(&junk)->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(reinterpret_cast<FMOD::Sound*>(&junk)->release(), FMOD_ERR_INVALID_HANDLE);
}

} // namespace
} // namespace fmodtest
