/*
 * Exercises the FMOD low-level calls on top of the shared mixer's null sink and checks both return
 * codes and mixed sample values. A playing test makes a system, opens a sound, starts a channel
 * and moves it into a group, then calls update() so the channel is heard. advance() then pulls a
 * chosen number of frames through the sink, so fades, loops and ends fall on known frame counts
 * instead of wall-clock time. Systems entered in the fixture's lists are released by TearDown, so
 * a test that releases them itself must also clear the lists.
 */
#include "FmodFixture.h"

#include "stage/testing/LogCapture.h"

#include <cstdlib>

namespace fmodtest {
namespace {

// Walks through a whole start-up in order: memory pool, studio system, its low-level system, then
// a separate effects system. Many of the checks are about order, since the same call succeeds
// before initialisation and is refused after it.
TEST_F(FmodTest, SetUpAsTheAudioManagerDoes) {
    // 41943040 bytes is 40 * 1024 * 1024. The pool must outlive both systems, which is why it is
    // freed only after they are released at the end.
    void* pool = std::malloc(41943040);
    ASSERT_EQ(FMOD_Memory_Initialize(pool, 41943040, 0, 0, 0, FMOD_MEMORY_ALL), FMOD_OK);
    FMOD::Studio::System* studio = nullptr;
    ASSERT_EQ(FMOD::Studio::System::create(&studio, 0x10802), FMOD_OK);
    // Listed as soon as it exists, so that TearDown still releases it if a later ASSERT leaves the
    // test early.
    studios.push_back(studio);
    EXPECT_EQ(FMOD_Debug_Initialize(0, 0, 0, 0), FMOD_OK);
    FMOD::System* lowLevel = nullptr;
    ASSERT_EQ(studio->getLowLevelSystem(&lowLevel), FMOD_OK);
    EXPECT_EQ(lowLevel->setSoftwareFormat(0, FMOD_SPEAKERMODE_STEREO, 0), FMOD_OK);
    EXPECT_EQ(studio->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, 0), FMOD_OK);
    // Initialising the studio system also initialised the low-level system it owns, so a format
    // that was accepted two lines earlier is now too late.
    EXPECT_EQ(lowLevel->setSoftwareFormat(0, FMOD_SPEAKERMODE_STEREO, 0), FMOD_ERR_INITIALIZED);

    FMOD::System* fx = nullptr;
    ASSERT_EQ(FMOD::System_Create(&fx), FMOD_OK);
    systems.push_back(fx);
    // The missing out pointer is reported before the missing init(): the same call with a valid
    // pointer gives FMOD_ERR_UNINITIALIZED below.
    EXPECT_EQ(fx->createSound("x.wav", FMOD_CREATESTREAM, 0, nullptr), FMOD_ERR_INVALID_PARAM);
    FMOD::Sound* early = nullptr;
    EXPECT_EQ(fx->createSound("x.wav", FMOD_CREATESTREAM, 0, &early), FMOD_ERR_UNINITIALIZED);
    ASSERT_EQ(fx->init(10, FMOD_INIT_NORMAL, 0), FMOD_OK);
    EXPECT_EQ(fx->init(10, FMOD_INIT_NORMAL, 0), FMOD_ERR_INITIALIZED);
    FMOD::ChannelGroup* general = nullptr;
    EXPECT_EQ(fx->createChannelGroup("general", &general), FMOD_OK);
    EXPECT_NE(general, nullptr);

    int rate = 0;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_DEFAULT;
    int raw = -1;
    EXPECT_EQ(fx->getSoftwareFormat(&rate, &mode, &raw), FMOD_OK);
    // No format was ever set on this system, so these values are its defaults: the mixer's own
    // rate and stereo.
    EXPECT_EQ(rate, stage::AudioMixer::shared().sampleRate());
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
    EXPECT_EQ(raw, 0);

    // Set-up calls that come too late or ask for what the mixer cannot give are refused.
    EXPECT_EQ(FMOD_Memory_Initialize(pool, 41943040, 0, 0, 0, FMOD_MEMORY_ALL), FMOD_ERR_INITIALIZED);
    FMOD::System* other = nullptr;
    ASSERT_EQ(FMOD::System_Create(&other), FMOD_OK);
    systems.push_back(other);
    // One hertz away from the mixer's rate is enough to be refused, while the rate 0 used above is
    // accepted.
    EXPECT_EQ(other->setSoftwareFormat(rate + 1, FMOD_SPEAKERMODE_STEREO, 0), FMOD_ERR_FORMAT);
    EXPECT_EQ(other->init(0, FMOD_INIT_NORMAL, 0), FMOD_ERR_INVALID_PARAM);
    FMOD::Studio::System* wrong = nullptr;
    // The version passed in must match the header: 0x10802 is accepted above, 0x10700 is not, and
    // the out pointer stays null.
    EXPECT_EQ(FMOD::Studio::System::create(&wrong, 0x10700), FMOD_ERR_HEADER_MISMATCH);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(FMOD_Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR, 0, 0, "fmod.log"), FMOD_ERR_UNSUPPORTED);

    // Released here and not in TearDown because the pool is freed a few lines below. Clearing the
    // lists afterwards keeps TearDown from releasing the same handles a second time.
    for (FMOD::System* s : systems)
        s->release();
    for (FMOD::Studio::System* s : studios)
        s->release();
    systems.clear();
    studios.clear();
    std::free(pool);
    // The debug call belongs to no system, so the level 0 set above would carry over into later
    // tests without this.
    FMOD_Debug_Initialize(FMOD_DEBUG_LEVEL_ERROR);
}

// Memory comes either from a pool with a length or from a full set of callbacks. A pool without a
// length, a length without a pool, both sources together, or a set lacking realloc are refused. No
// system is alive here, so the valid calls are not turned down as too late.
TEST_F(FmodTest, MemoryInitializeChecksItsArguments) {
    // Static because the last call hands this pool over and nothing takes it back before the test
    // returns.
    static char pool[4096];
    auto alloc = [](unsigned int, FMOD_MEMORY_TYPE, const char*) -> void* { return nullptr; };
    auto realloc = [](void*, unsigned int, FMOD_MEMORY_TYPE, const char*) -> void* { return nullptr; };
    auto release = [](void*, FMOD_MEMORY_TYPE, const char*) {};
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 4096, 0, 0, 0), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Memory_Initialize(pool, 0, 0, 0, 0), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Memory_Initialize(pool, 4096, alloc, realloc, release), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, alloc, nullptr, release), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Memory_Initialize(nullptr, 0, alloc, realloc, release), FMOD_OK);
    EXPECT_EQ(FMOD_Memory_Initialize(pool, 4096, 0, 0, 0), FMOD_OK);
}

TEST_F(FmodTest, MissingOrBrokenFilesGiveAnErrorAndNoSound) {
    FMOD::System* system = makeSystem();
    stage::testing::LogCapture logs;
    // Starts as a non-null pointer that is never dereferenced, so the null check below proves that
    // the failed call cleared it.
    FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(this);
    EXPECT_EQ(system->createSound("file:///android_asset/FX/none/none.mp3", FMOD_CREATESTREAM, 0, &sound),
              FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);
    // The log must carry the path as the caller spelled it, prefix included.
    EXPECT_TRUE(logs.contains("file:///android_asset/FX/none/none.mp3"));
    folder.write("FX/junk.ogg", "not a sound");
    EXPECT_EQ(system->createSound((folder / "FX/junk.ogg").c_str(), FMOD_CREATESTREAM, 0, &sound),
              FMOD_ERR_FORMAT);
    // Opening as a stream and loading into memory both find the bad content at creation, not later
    // at play time.
    EXPECT_EQ(system->createSound((folder / "FX/junk.ogg").c_str(), FMOD_DEFAULT, 0, &sound),
              FMOD_ERR_FORMAT);
    EXPECT_EQ(sound, nullptr);

    FMOD::Channel* channel = reinterpret_cast<FMOD::Channel*>(this);
    EXPECT_EQ(system->playSound(nullptr, nullptr, false, &channel), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel, nullptr);
    // The failed calls leave the system itself usable.
    EXPECT_EQ(system->update(), FMOD_OK);
}

TEST_F(FmodTest, SoundPathsResolveThroughTheFileUtilities) {
    FMOD::System* system = makeSystem();
    constantFile("FX/dorado/fx_dorado_p5_nubes.ogg", 0.5f, 4800);
    constantFile("extra/FX/interface/FX_turnPageBack.mp3", 0.5f, 4800);
    // The search path is relative to the resource root, the temporary folder under which
    // constantFile wrote "extra/FX/...". The third name below is found only through it.
    stage::FileUtils::getInstance()->addSearchPath("extra");
    for (const char* name : {"file:///android_asset/FX/dorado/fx_dorado_p5_nubes.ogg",
                             "FX/dorado/fx_dorado_p5_nubes.ogg", "FX/interface/FX_turnPageBack.mp3"}) {
        SCOPED_TRACE(name);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(name, FMOD_CREATESTREAM, 0, &sound), FMOD_OK);
        EXPECT_NE(sound, nullptr);
    }
}

// The half-second file (22050 frames at 44100) must wrap around about eight times without a gap, a
// level change or the channel ending.
TEST_F(FmodTest, LoopingStreamPlaysOnAcrossManyBuffers) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    // A compressed file at another rate: decoded, resampled and looped for four seconds.
    const std::string path = folder / "FX/loop.ogg";
    std::filesystem::create_directories(folder / "FX");
    ASSERT_TRUE(stage::test::writeSine(path, 44100, 2, 22050, 441.0, 0.5f));
    FMOD::Channel* channel = playIn(system, stream(system, path, true), general);
    system->update();
    // 240 buffers of 800 frames are 192000 frames, four seconds at 48000. A sine of amplitude 0.5
    // has an RMS of 0.5 / sqrt(2), about 0.354; the tolerance allows for buffers that hold no
    // whole number of cycles.
    for (int buffer = 0; buffer < 240; ++buffer) {
        advance(800);
        ASSERT_NEAR(stage::test::rms(sink->lastOutput()), 0.354f, 0.02f) << "buffer " << buffer;
        // Called only on every tenth buffer, so the stream has to keep itself filled between
        // updates.
        if (buffer % 10 == 0) system->update();
    }
    float volume = 0.0f;
    EXPECT_EQ(channel->getVolume(&volume), FMOD_OK);
    int count = 0;
    general->getNumChannels(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(FmodTest, StreamWithoutLoopEndsAndLeavesItsGroup) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    FMOD::Channel* channel =
        playIn(system, stream(system, constantFile("FX/a/once.mp3", 0.5f, 4800), false), general);
    system->update();
    // Half of the 4800 frames, so the sound is still playing and still counted in its group.
    advance(2400);
    EXPECT_GT(stage::test::rms(sink->lastOutput()), 0.3f);
    int count = 0;
    general->getNumChannels(&count);
    EXPECT_EQ(count, 1);
    advance(9600);
    // The 9600 further frames run past the end. The handle is already invalid and the group empty
    // although update() was not called again.
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    general->getNumChannels(&count);
    EXPECT_EQ(count, 0);
    EXPECT_FLOAT_EQ(lastSample(), 0.0f);
}

TEST_F(FmodTest, GroupPauseAndVolumeComposeWithTheChannels) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    FMOD::Channel* first = playIn(system, stream(system, constantFile("FX/a/one.wav", 0.8f), true), general);
    system->update();
    general->setVolume(0.5f);
    first->setVolume(0.5f);
    advance(1024);
    // File level, channel volume and group volume multiply: 0.8 * 0.5 * 0.5 = 0.2. Both volumes
    // were set after update() and still count in this mix.
    EXPECT_FLOAT_EQ(lastSample(), 0.2f);

    // The menu pauses the group: its channels fall silent, and so do channels started into it meanwhile.
    ASSERT_EQ(general->setPaused(true), FMOD_OK);
    // playIn starts the channel outside the group and then moves it in. No frames are mixed in
    // between, so nothing is heard before the group's pause covers it.
    FMOD::Channel* later = playIn(system, stream(system, constantFile("FX/a/two.wav", 0.4f), true), general);
    system->update();
    advance(1024);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);

    ASSERT_EQ(general->setPaused(false), FMOD_OK);
    advance(1024);
    // The second channel adds 0.4 at full channel volume times the group's 0.5, again 0.2.
    EXPECT_FLOAT_EQ(lastSample(), 0.2f + 0.2f);
    // A channel's own pause composes with the group's.
    later->setPaused(true);
    advance(1024);
    EXPECT_FLOAT_EQ(lastSample(), 0.2f);
}

TEST_F(FmodTest, ChannelVolumeSetEveryFrameMovesTheLevel) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    FMOD::Channel* channel =
        playIn(system, stream(system, constantFile("FX/a/loop.ogg", 0.5f), true), general);
    // Set before update() makes the channel heard, so the fade starts from silence and not from a
    // burst at full volume.
    channel->setVolume(0.0f);
    system->update();
    // A movement sound fading up at 1.5 a second, one call a frame.
    float volume = 0.0f;
    for (int frame = 0; frame < 40; ++frame) {
        // Each step is 1.5 / 60 = 0.025, so 40 frames reach 1.0; min() stops rounding from going
        // past it.
        volume = std::min(1.0f, volume + 1.5f / 60.0f);
        channel->setVolume(volume);
        system->update();
        advance(800);
        // One step moves the level by 0.5 * 0.025 = 0.0125, more than the tolerance, so a volume
        // that arrived a whole frame late would fail.
        ASSERT_NEAR(lastSample(), 0.5f * volume, 0.01f) << "frame " << frame;
    }
    float read = 0.0f;
    channel->getVolume(&read);
    EXPECT_FLOAT_EQ(read, volume);
}

TEST_F(FmodTest, FadePointsAndDelaysRunOnTheDspClock) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr);
    FMOD::Channel* channel =
        playIn(system, stream(system, constantFile("FX/a/tone.wav", 0.5f), true), general);
    system->update();

    unsigned long long clock = 0, parent = 0;
    ASSERT_EQ(channel->getDSPClock(&clock, &parent), FMOD_OK);
    advance(1234);
    unsigned long long later = 0;
    channel->getDSPClock(nullptr, &later);
    // The clock counts mixed frames, so it moves by exactly the 1234 pulled. Fade points and
    // delays below are given on this parent clock, not on the channel's own.
    EXPECT_EQ(later, parent + 1234);

    // Down to silence over half a second, then stopped at the end.
    const unsigned long long half = static_cast<unsigned long long>(rate) / 2;
    channel->addFadePoint(later, 1.0f);
    channel->addFadePoint(later + half, 0.0f);
    // A start of 0 means no delayed start; true makes the channel stop for good at the end time,
    // where the fade alone would leave it playing silently.
    channel->setDelay(0, later + half, true);
    // The extra 100 frames carry the mix past the stop, so the last sample lies after it.
    const auto& out = advance(half + 100);
    // Samples are interleaved in stereo: at a rate of 48000, half is 24000 and out[24000] is the
    // left sample of frame 12000, where the fade is at 0.5 and 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(out[half], 0.25f, 0.001f); // frame half/2: halfway down
    EXPECT_FLOAT_EQ(lastSample(), 0.0f);
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);

    // The same on a whole group, as the group fade does: every channel in it stops at the end.
    FMOD::Channel* a = playIn(system, stream(system, constantFile("FX/a/a.wav", 0.25f), true), general);
    FMOD::Channel* b = playIn(system, stream(system, constantFile("FX/a/b.wav", 0.25f), true), general);
    system->update();
    general->getDSPClock(nullptr, &parent);
    const unsigned long long end = parent + static_cast<unsigned long long>(1.5 * rate);
    general->addFadePoint(parent, 1.0f);
    general->addFadePoint(end, 0.0f);
    general->setDelay(0, end, true);
    advance(static_cast<std::uint64_t>(0.75 * rate));
    // Halfway through the 1.5 seconds the two channels sum to 0.5 and the group's fade halves
    // that.
    EXPECT_NEAR(lastSample(), 0.25f, 0.001f);
    // 0.75 + 0.8 = 1.55 seconds, just past the end of the fade.
    advance(static_cast<std::uint64_t>(0.8 * rate));
    EXPECT_EQ(a->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(b->stop(), FMOD_ERR_INVALID_HANDLE);
    int count = -1;
    EXPECT_EQ(general->getNumChannels(&count), FMOD_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(FmodTest, AStoppedChannelLeavesItsGroup) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    std::vector<FMOD::Sound*> sounds;
    for (int i = 0; i < 4; ++i) {
        sounds.push_back(stream(system, constantFile("FX/a/s" + std::to_string(i) + ".wav", 0.1f), true));
        playIn(system, sounds.back(), general);
    }
    int count = 0;
    general->getNumChannels(&count);
    ASSERT_EQ(count, 4);
    // Taking channel 0 until none is left stops them all and finds each one's sound.
    for (int i = 0; i < 4; ++i) {
        FMOD::Channel* channel = nullptr;
        // Index 0 names a different channel each round, because stopping one moves the rest up.
        // They come out in the order they were added.
        ASSERT_EQ(general->getChannel(0, &channel), FMOD_OK);
        FMOD::Sound* sound = nullptr;
        // The sound has to be fetched before stop(), since a stopped channel no longer gives it.
        ASSERT_EQ(channel->getCurrentSound(&sound), FMOD_OK);
        EXPECT_EQ(sound, sounds[static_cast<size_t>(i)]);
        channel->stop();
        EXPECT_EQ(sound->release(), FMOD_OK);
    }
    general->getNumChannels(&count);
    EXPECT_EQ(count, 0);
    FMOD::Channel* none = nullptr;
    EXPECT_EQ(general->getChannel(0, &none), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(none, nullptr);
}

// A null group means two different things: in playSound it is the master group and is heard, in
// setChannelGroup it takes the channel out of the mix. The channel stays valid while silent and
// can be put back into a group.
TEST_F(FmodTest, NullGroupMeansNotHeard) {
    FMOD::System* system = makeSystem();
    FMOD::ChannelGroup* general = nullptr;
    system->createChannelGroup("general", &general);
    FMOD::Channel* channel = playIn(system, stream(system, constantFile("FX/a/s.wav", 0.5f), true), nullptr);
    system->update();
    advance(256);
    EXPECT_FLOAT_EQ(lastSample(), 0.5f); // in the master group
    ASSERT_EQ(channel->setChannelGroup(nullptr), FMOD_OK);
    advance(1024);
    // 1024 stereo frames are 2048 samples, so index 2000 is the left sample of frame 1000, near
    // the end of the block.
    EXPECT_FLOAT_EQ(sink->lastOutput()[2000], 0.0f);
    EXPECT_EQ(channel->setChannelGroup(general), FMOD_OK);
    advance(1024);
    EXPECT_FLOAT_EQ(lastSample(), 0.5f);
}

// A sound loaded with FMOD_DEFAULT can play on several channels at once, here 0.25 + 0.25 = 0.5,
// unlike a stream, which restarts. After 1000 + 4000 frames both are past the 4800 they have.
TEST_F(FmodTest, SoundsInMemoryPlayAtOnceAndManyTimes) {
    FMOD::System* system = makeSystem();
    FMOD::Sound* sample = nullptr;
    ASSERT_EQ(
        system->createSound(constantFile("FX/a/sample.wav", 0.25f, 4800).c_str(), FMOD_DEFAULT, 0, &sample),
        FMOD_OK);
    FMOD::Channel* a = nullptr;
    FMOD::Channel* b = nullptr;
    system->playSound(sample, nullptr, false, &a);
    system->playSound(sample, nullptr, false, &b);
    system->update();
    advance(1000);
    EXPECT_FLOAT_EQ(lastSample(), 0.5f);
    advance(4000);
    EXPECT_EQ(a->stop(), FMOD_ERR_INVALID_HANDLE);
}

} // namespace
} // namespace fmodtest
