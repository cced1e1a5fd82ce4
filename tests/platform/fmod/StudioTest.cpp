/*
 * Plays the same fixed piece of the book against the Studio layer: a JSON bank with one music
 * event, three constant-level sound files, and the mixed output read back sample by sample.
 * Because each file holds one level (0.2, 0.4 or 0.6), the last sample tells which piece is heard
 * and how far a cross-fade has come. The tests set the event's parameters, run updates and mixing
 * in turn, and compare levels. Other tests cover clamping, restarting, bad banks, missing files
 * and handles used after release.
 */
#include "FmodFixture.h"

#include "stage/testing/LogCapture.h"

#include <functional>

namespace fmodtest {
namespace {

// The music event: "track" picks the music, "track_amontillado" picks among the chapter's pieces.
constexpr const char* kBank = R"({
  "version": 1,
  "events": [
    { "path": "event:/Zandu3/Zandu3",
      "parameters": [
        { "name": "track", "min": 0, "max": 40, "default": 0 },
        { "name": "track_amontillado", "min": 0, "max": 10 }
      ],
      "music": {
        "crossfade": 0.5,
        "cues": [
          { "when": { "track": 1 }, "file": "music/cover.wav" },
          { "when": { "track": 2, "track_amontillado": [0, 5] }, "file": "music/amontillado_a.wav" },
          { "when": { "track": 2 }, "file": "music/amontillado_b.wav" }
        ] } },
    { "path": "event:/Silent" }
  ] })";

// Each test starts with both banks loaded and one stopped instance of the music event. Nothing is
// heard until a test calls start() and mixes.
class StudioTest : public FmodTest {
protected:
    void SetUp() override {
        // The base has to run first, since the folder and the Studio system made below depend on
        // its setup.
        FmodTest::SetUp();
        folder.write("BSO/MasterBank.bank", kBank);
        folder.write("BSO/MasterBank.strings.bank", R"({ "version": 1, "events": [] })");
        // The cues name their files relative to the bank's own folder, so "music/cover.wav" in the
        // bank is BSO/music/cover.wav here. The levels differ so that each piece can be told from
        // the output alone.
        constantFile("BSO/music/cover.wav", 0.2f, 24000);
        constantFile("BSO/music/amontillado_a.wav", 0.4f, 24000);
        constantFile("BSO/music/amontillado_b.wav", 0.6f, 24000);
        studio = makeStudio();
        FMOD::Studio::Bank* bank = nullptr;
        // The android_asset URL has to lead to the file just written into the test folder. A
        // failed assertion in SetUp keeps the test body from running, so the tests need not check
        // these pointers again.
        ASSERT_EQ(studio->loadBankFile("file:///android_asset/BSO/MasterBank.bank",
                                       FMOD_STUDIO_LOAD_BANK_NORMAL, &bank),
                  FMOD_OK);
        ASSERT_EQ(studio->loadBankFile("file:///android_asset/BSO/MasterBank.strings.bank",
                                       FMOD_STUDIO_LOAD_BANK_NORMAL, &bank),
                  FMOD_OK);
        FMOD::Studio::EventDescription* description = nullptr;
        // Events can be looked up by path once the bank that defines them is loaded, so this comes
        // after both loads.
        ASSERT_EQ(studio->getEvent("event:/Zandu3/Zandu3", &description), FMOD_OK);
        ASSERT_EQ(description->createInstance(&music), FMOD_OK);
        // Parameters are fetched from the instance and not from the description, because the
        // values belong to one instance.
        ASSERT_EQ(music->getParameter("track", &track), FMOD_OK);
        ASSERT_EQ(music->getParameter("track_amontillado", &chapter), FMOD_OK);
    }

    // One frame of the book: the Studio update, then a frame's worth of mixing.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // The update comes before the mixing so that a parameter set by the test already
            // counts in this frame. 800 sample frames at 48000 a second are one sixtieth of a
            // second, so frames(60) mixes one second.
            studio->update();
            advance(800);
        }
    }

    FMOD::Studio::System* studio = nullptr;
    FMOD::Studio::EventInstance* music = nullptr;
    FMOD::Studio::ParameterInstance* track = nullptr;
    FMOD::Studio::ParameterInstance* chapter = nullptr;
};

TEST_F(StudioTest, TheEventPlaysTheMusicItsParametersChoose) {
    track->setValue(1.0f);
    ASSERT_EQ(music->start(), FMOD_OK);
    ASSERT_EQ(music->setVolume(1.0f), FMOD_OK);
    frames(3);
    // The first piece starts at once; the files loop (they are half a second long).
    EXPECT_FLOAT_EQ(lastSample(), 0.2f);
    // 60 frames mix 48000 samples, two full lengths of the file, so the level holds only if the
    // file loops.
    frames(60);
    EXPECT_FLOAT_EQ(lastSample(), 0.2f);

    // A change cross-fades over half a second: halfway both are at half.
    track->setValue(2.0f);
    // A single update starts the fade and the whole half second is then mixed in one go, so the
    // fade has to advance with the samples and not with the updates.
    studio->update();
    const auto& out = advance(24000);
    // The output is interleaved stereo, so index 2 * 12000 is the left sample of frame 12000, the
    // middle of the 24000-frame fade: 0.5 * 0.2 + 0.5 * 0.4 = 0.3.
    EXPECT_NEAR(out[2 * 12000], 0.5f * 0.2f + 0.5f * 0.4f, 1e-3f);
    frames(1);
    EXPECT_FLOAT_EQ(lastSample(), 0.4f);
    // 6 lies outside the range 0 to 5 of the first cue for track 2, so the later cue without a
    // chapter condition applies. At lower values both cues match and the earlier one wins, which
    // makes their order in the bank matter.
    chapter->setValue(6.0f);
    // 40 frames are 32000 samples, more than the 24000 of the fade, so the new piece stands alone
    // afterwards.
    frames(40);
    EXPECT_FLOAT_EQ(lastSample(), 0.6f);

    // The volume follows setVolume; only the music of the moment plays.
    music->setVolume(0.5f);
    frames(2);
    // The piece's level of 0.6 times the volume of 0.5.
    EXPECT_FLOAT_EQ(lastSample(), 0.3f);
    float volume = 0.0f;
    EXPECT_EQ(music->getVolume(&volume), FMOD_OK);
    EXPECT_FLOAT_EQ(volume, 0.5f);

    // No cue for the value: the music fades out and the event stays silent.
    track->setValue(0.0f);
    frames(40);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);
}

// Turns the music to another piece while a fade is still running, and checks sample by sample that
// the output neither jumps nor swells.
TEST_F(StudioTest, ChangingCourseDuringACrossFadeDoesNotJump) {
    struct Case {
        const char* name;
        std::function<void()> turn; // a quarter second into the fade from the cover to amontillado_a
        float loudest;              // of the pieces involved: no swell goes past it
        float settles;
    };
    // The first case returns to the piece that is fading out; the second brings in a third piece
    // while two are still sounding.
    for (const Case& c : {Case{"back to the cover", [this] { track->setValue(1.0f); }, 0.4f, 0.2f},
                          Case{"on to amontillado_b", [this] { chapter->setValue(6.0f); }, 0.6f, 0.6f}}) {
        SCOPED_TRACE(c.name);
        // The second round inherits the parameters and the playing music of the first, so both
        // parameters are set back and the music is started over.
        chapter->setValue(0.0f);
        track->setValue(1.0f);
        music->start();
        frames(5);
        track->setValue(2.0f);
        // Taken before the next update, so the step from the old block into the first faded block
        // is measured too.
        float previous = lastSample();
        float largestStep = 0.0f;
        float peak = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            // 15 frames of 800 samples are 12000, the middle of the fade. The 45 frames left are
            // 36000 samples, enough for a complete new fade of 24000.
            if (frame == 15) c.turn();
            studio->update();
            const auto& out = advance(800);
            // Steps by two to compare left samples with left samples.
            for (size_t i = 0; i < out.size(); i += 2) {
                largestStep = std::max(largestStep, std::fabs(out[i] - previous));
                peak = std::max(peak, out[i]);
                previous = out[i];
            }
        }
        // A hard cut between the cover and amontillado_a would be a step of 0.2, forty times this
        // limit, while a straight half-second fade between them moves by less than 0.00001 a
        // sample.
        EXPECT_LT(largestStep, 0.005f);
        EXPECT_LE(peak, c.loudest + 1e-3f);
        EXPECT_FLOAT_EQ(lastSample(), c.settles);
    }
}

TEST_F(StudioTest, ParametersKeepTheirRangeAndUnknownNamesGiveNone) {
    float value = -1.0f;
    EXPECT_EQ(track->getValue(&value), FMOD_OK);
    EXPECT_FLOAT_EQ(value, 0.0f);
    // A value beyond the range is pulled to the nearest end, here from 99 to the maximum of 40.
    // NaN has no nearest end, so it is refused with an error.
    track->setValue(99.0f);
    track->getValue(&value);
    EXPECT_FLOAT_EQ(value, 40.0f);
    EXPECT_EQ(track->setValue(std::nanf("")), FMOD_ERR_INVALID_PARAM);

    // Asking twice for the same parameter must give the same handle, not a second one with a state
    // of its own.
    FMOD::Studio::ParameterInstance* again = nullptr;
    music->getParameter("track", &again);
    EXPECT_EQ(again, track);
    // Starts as a valid pointer so that the null checked below proves that a failed lookup clears
    // the result.
    FMOD::Studio::ParameterInstance* unknown = track;
    EXPECT_EQ(music->getParameter("valdemar", &unknown), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(unknown, nullptr);

    // Each instance has values of its own.
    FMOD::Studio::EventDescription* description = nullptr;
    // The first instance's track stands at 40 by now, so reading 0 from a new instance shows that
    // the values are not shared.
    studio->getEvent("event:/Zandu3/Zandu3", &description);
    FMOD::Studio::EventInstance* other = nullptr;
    description->createInstance(&other);
    FMOD::Studio::ParameterInstance* otherTrack = nullptr;
    other->getParameter("track", &otherTrack);
    otherTrack->getValue(&value);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(StudioTest, StartingAgainStartsTheMusicOver) {
    // A rising ramp tells how far into the file the music is.
    std::vector<float> ramp(24000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 24000.0f;
    // Replaces the file after the bank was loaded and the instance created, so the music has to be
    // read from disk later than that.
    ASSERT_TRUE(stage::test::writeSound(folder / "BSO/music/cover.wav", 48000, 1, ramp));
    track->setValue(1.0f);
    music->start();
    frames(10);
    // 10 frames of 800 samples reach sample 8000 of the ramp, about 0.333. The tolerance of 0.01
    // is 240 samples.
    EXPECT_NEAR(lastSample(), 8000.0f / 24000.0f, 0.01f);
    // Started again without a stop. One frame later the ramp stands near 800 / 24000 = 0.033; had
    // the music simply gone on, it would be near 0.367.
    music->start();
    frames(1);
    EXPECT_NEAR(lastSample(), 800.0f / 24000.0f, 0.01f);
}

TEST_F(StudioTest, BanksAndEventsThatAreNotThere) {
    stage::testing::LogCapture logs;
    FMOD::Studio::Bank* bank = nullptr;
    // SetUp loaded this bank already, and a second load is reported as an error of its own.
    EXPECT_EQ(studio->loadBankFile("file:///android_asset/BSO/MasterBank.bank", FMOD_STUDIO_LOAD_BANK_NORMAL,
                                   &bank),
              FMOD_ERR_EVENT_ALREADY_LOADED);
    EXPECT_EQ(
        studio->loadBankFile("file:///android_asset/BSO/None.bank", FMOD_STUDIO_LOAD_BANK_NORMAL, &bank),
        FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(bank, nullptr);
    struct Case {
        // Serves both as the label in a failure and as the bank's file name.
        const char* name;
        const char* text;
        // A piece of the message that has to reach the log, so that the reason for the refusal can
        // be found there.
        const char* logged;
    };
    for (const Case& c : {
             Case{"truncated", R"({ "version": 1, "events": [ )", "at offset"},
             Case{"unknown field", R"({ "version": 1, "events": [], "extra": 1 })", "\"extra\""},
             Case{"no version", R"({ "events": [] })", "version"},
             Case{"bad path", R"({ "version": 1, "events": [ { "path": "Zandu3" } ] })", "event:/"},
             Case{"range", R"({ "version": 1, "events": [ { "path": "event:/a",
                    "parameters": [ { "name": "p", "min": 2, "max": 1 } ] } ] })",
                  "min <= default <= max"},
             Case{"cue of an unknown parameter", R"({ "version": 1, "events": [ { "path": "event:/a",
                    "music": { "cues": [ { "when": { "p": 1 }, "file": "a.ogg" } ] } } ] })",
                  "no parameter \"p\""},
             Case{"cue without a file", R"({ "version": 1, "events": [ { "path": "event:/a",
                    "music": { "cues": [ { } ] } } ] })",
                  "\"file\""},
         }) {
        SCOPED_TRACE(c.name);
        // Loaded by the plain path that write() returns, not by an android_asset URL; both forms
        // have to work.
        const std::string path = folder.write(std::string("BSO/") + c.name + ".bank", c.text);
        EXPECT_EQ(studio->loadBankFile(path.c_str(), FMOD_STUDIO_LOAD_BANK_NORMAL, &bank), FMOD_ERR_FILE_BAD);
        EXPECT_EQ(bank, nullptr);
        EXPECT_TRUE(logs.contains(c.logged));
    }
    FMOD::Studio::EventDescription* description = nullptr;
    EXPECT_EQ(studio->getEvent("event:/Zandu3/None", &description), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(description, nullptr);
    // An event without music plays nothing, and says so by silence only.
    ASSERT_EQ(studio->getEvent("event:/Silent", &description), FMOD_OK);
    FMOD::Studio::EventInstance* silent = nullptr;
    ASSERT_EQ(description->createInstance(&silent), FMOD_OK);
    EXPECT_EQ(silent->start(), FMOD_OK);
    frames(2);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);
}

TEST_F(StudioTest, AMissingMusicFileLeavesTheEventSilent) {
    // The bank still names the file, so the failure appears when the music is to be played, not
    // when the bank is loaded.
    std::filesystem::remove(folder / "BSO/music/cover.wav");
    stage::testing::LogCapture logs;
    track->setValue(1.0f);
    music->start();
    frames(5);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);
    // One message over five updates: a failed file must not be reported again each frame.
    EXPECT_EQ(logs.count("cannot play the music"), 1u);
    // The failure must not spoil the instance. A cue whose file exists is heard without another
    // start().
    track->setValue(2.0f);
    frames(40);
    EXPECT_FLOAT_EQ(lastSample(), 0.4f);
}

TEST_F(StudioTest, ReleaseMakesEveryHandleStale) {
    track->setValue(1.0f);
    music->start();
    frames(2);
    ASSERT_EQ(studio->release(), FMOD_OK);
    studios.clear();
    // Not 0, so that the 0 checked below has to come from a failed read clearing its result.
    float value = 1.0f;
    // The pointers are used on purpose after release(): the calls have to answer with an error
    // instead of crashing.
    EXPECT_EQ(music->start(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(music->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(music->getVolume(&value), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(track->setValue(2.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(track->getValue(&value), FMOD_ERR_INVALID_HANDLE);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(studio->update(), FMOD_ERR_INVALID_HANDLE);
    // Mixing goes on without Studio updates, and the music that was playing must be gone from it.
    advance(800);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);
}

} // namespace
} // namespace fmodtest
