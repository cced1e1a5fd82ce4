/*
 * Writes small sound files into a temporary folder and reads them back through AudioDecoder and
 * AudioClip. The decoder is opened from a path and reports failure by a null result and an error
 * code; it then hands out stereo frames in blocks until it returns 0. AudioClip::load takes the
 * same paths and error codes but gives the whole sound at once.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"

#include "stage/media/AudioClip.h"
#include "stage/media/AudioDecoder.h"

#include <gtest/gtest.h>

namespace stage {
namespace {

using test::TempFolder;

TEST(AudioDecoder, ReadsEachFormatAsStereo) {
    TempFolder folder;
    struct Case {
        const char* name;
        int rate;
        int channels;
        std::int64_t minFrames; // compressed formats may pad a little
    };
    // A tenth of a second is written for each, so 48000 Hz gives 4800 frames and 44100 Hz gives
    // 4410.
    for (const Case& c : {Case{"tone.wav", 48000, 1, 4800}, Case{"tone.ogg", 44100, 2, 4410},
                          Case{"tone.mp3", 44100, 1, 4410}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        ASSERT_TRUE(test::writeSine(path, c.rate, c.channels, c.rate / 10, 440.0, 0.5f));
        // Starts with a failure value so that the None expected below must have been written by
        // open().
        AudioOpenError error = AudioOpenError::BadFormat;
        auto decoder = AudioDecoder::open(path, &error);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(error, AudioOpenError::None);
        EXPECT_EQ(decoder->sampleRate(), c.rate);
        EXPECT_EQ(decoder->sourceChannels(), c.channels);

        auto clip = AudioClip::load(path);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->frames(), c.minFrames);
        // The slack leaves room for padding by the encoder but would catch a mono file counted at
        // twice its length.
        EXPECT_LE(clip->frames(), c.minFrames + 2048);
        // A frame is two floats even for a mono source, hence the factor 2: 4800 frames make 9600
        // samples.
        std::vector<float> samples(clip->data(), clip->data() + clip->frames() * 2);
        // A 0.5 sine has an RMS of 0.35; mono is doubled into both channels.
        EXPECT_NEAR(test::rms(samples), 0.354f, 0.03f);
        // Both channels must match in the stereo file too, since the sine helper writes the same
        // value to them. The stride of 97 spot-checks the sound instead of comparing each frame.
        for (std::int64_t i = 0; i < clip->frames(); i += 97)
            EXPECT_FLOAT_EQ(samples[i * 2], samples[i * 2 + 1]);
    }
}

TEST(AudioDecoder, RewindStartsOver) {
    TempFolder folder;
    const std::string path = folder / "ramp.wav";
    std::vector<float> ramp(1000);
    // A ramp gives each frame its own value, so the first sample read after a rewind tells the
    // position: 0.0 at the start, 0.6 at frame 600.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 1000.0f;
    ASSERT_TRUE(test::writeSound(path, 8000, 1, ramp));
    auto decoder = AudioDecoder::open(path);
    ASSERT_TRUE(decoder);
    float frames[2 * 600];
    EXPECT_EQ(decoder->readStereo(frames, 600), 600);
    // 1000 frames in blocks of 600 give 600, then a short block of 400, then 0. A short count is
    // therefore no error, and 0 marks the end.
    EXPECT_EQ(decoder->readStereo(frames, 600), 400);
    EXPECT_EQ(decoder->readStereo(frames, 600), 0);
    ASSERT_TRUE(decoder->rewind());
    EXPECT_EQ(decoder->readStereo(frames, 1), 1);
    EXPECT_FLOAT_EQ(frames[0], 0.0f);
}

// Distinguishes a path that gives no file to read, including an empty one and a folder, from a
// file that exists but can't be decoded.
TEST(AudioDecoder, MissingAndBrokenFilesAreTold) {
    TempFolder folder;
    AudioOpenError error = AudioOpenError::None;
    EXPECT_FALSE(AudioDecoder::open(folder / "none.ogg", &error));
    EXPECT_EQ(error, AudioOpenError::NotFound);
    EXPECT_FALSE(AudioDecoder::open("", &error));
    EXPECT_EQ(error, AudioOpenError::NotFound);
    EXPECT_FALSE(AudioDecoder::open(folder.path(), &error)); // a folder
    EXPECT_EQ(error, AudioOpenError::NotFound);
    // The .ogg extension alone must not be enough; the content decides.
    const std::string junk = folder.write("junk.ogg", "this is not a sound file at all");
    EXPECT_FALSE(AudioDecoder::open(junk, &error));
    EXPECT_EQ(error, AudioOpenError::BadFormat);
    EXPECT_FALSE(AudioClip::load(junk, &error));
    EXPECT_EQ(error, AudioOpenError::BadFormat);
}

} // namespace
} // namespace stage
