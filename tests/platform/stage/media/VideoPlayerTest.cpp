// The video player on the demo book's intro (and files made from it): events, pictures on the
// simulated clock, the sound through the mixer, and what a broken file does.

#include "stage/media/VideoPlayer.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"
#include "stage/media/VideoDecoder.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/testing/GLHarness.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace stage;
using stage::testing::Harness;
using Event = VideoPlayer::EventType;

namespace {

const std::string kIntro = std::string(ORV_BOOK_DIR) + "/Video/Intro 750x1334.mp4";

// What the demo book's intro shows (bookgen's VideoWriter): 90 pictures at 30 a second, 750 × 1334,
// and an orange bar 40 rows high whose top is at 40 + frame × 1214 / 89.
constexpr int kFps = 30;
constexpr int kFrames = 90;
constexpr float kHeight = 1334;
constexpr float kBarHeight = 40;
float barCentre(int frame) {
    return 40.0f + static_cast<float>(frame * 1214 / 89) + kBarHeight / 2;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string intro() {
    static const std::string bytes = readFile(kIntro);
    return bytes;
}

// Where the media data starts (after the header, which comes first).
size_t mediaStart(const std::string& bytes) {
    return bytes.find("mdat") + 4;
}

// Bytes of the intro scrambled from `from` on, `count` of them.
std::string scrambled(double from, size_t count) {
    std::string bytes = intro();
    const size_t start = mediaStart(bytes);
    const size_t at = start + static_cast<size_t>(static_cast<double>(bytes.size() - start) * from);
    for (size_t i = at; i < at + count && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) & 0xff);
    return bytes;
}

// A movie header with one track that is not a video.
std::string withoutVideo() {
    auto put = [](std::string& out, uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto box = [&](const char* type, const std::string& payload) {
        std::string out;
        put(out, payload.size() + 8, 4);
        return out + std::string(type, 4) + payload;
    };
    std::string mvhd, tkhd;
    put(mvhd, 0, 4);
    put(mvhd, 0, 8);
    put(mvhd, 1000, 4);
    put(mvhd, 3000, 4);
    mvhd.append(80, '\0');
    put(tkhd, 3, 4);
    tkhd.append(72, '\0');
    put(tkhd, 750u << 16, 4);
    put(tkhd, 1334u << 16, 4);
    return box("ftyp", std::string("isom\0\0\2\0isom", 12)) +
           box("moov", box("mvhd", mvhd) + box("trak", box("tkhd", tkhd))) + box("mdat", "");
}

// The intro whose sample description claims a picture 9000 wide.
std::string tooWide() {
    std::string bytes = intro();
    const size_t entry = bytes.find("avc1", bytes.find("stsd"));
    bytes[entry + 28] = static_cast<char>(9000 >> 8);
    bytes[entry + 29] = static_cast<char>(9000 & 0xff);
    return bytes;
}

std::string joined(const stage::testing::LogCapture& logs) {
    std::string text;
    for (const std::string& line : logs.lines())
        text += line + "\n";
    return text;
}

int threadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(harness.resourceRoot() + name, std::ios::binary) << bytes;
    }

    // The intro's order: play, then place it, then listen, then add it.
    VideoPlayer* start(const std::string& name) {
        scene = Scene::create();
        harness.runScene(scene);
        VideoPlayer* player = VideoPlayer::create();
        player->setFileName(name);
        player->setContentSize(Size(1536, 2048));
        player->play();
        player->setPosition(Vec2(768, 1024));
        player->setKeepAspectRatioEnabled(true);
        player->addEventListener([this, player](Ref*, Event type) {
            events.push_back(type);
            if (type == Event::COMPLETED) completedAt = player->getCurrentTime();
        });
        scene->addChild(player);
        return player;
    }

    // Steps until an event other than PLAYING arrives (at most `seconds`).
    void stepUntilEnd(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && events.size() < 2; ++i)
            harness.step(1);
    }

    Harness harness;
    Scene* scene = nullptr;
    std::vector<Event> events;
    double completedAt = -1;
};

TEST_F(VideoPlayerTest, ReadsTheIntrosHeader) {
    write("intro.mp4", intro());
    VideoPlayer* player = start("intro.mp4");
    EXPECT_NEAR(player->getDuration(), 3.0, 0.02);
    EXPECT_EQ(player->getVideoSize(), Size(750, 1334));
}

// What each kind of file makes the player report, played to its end.
TEST_F(VideoPlayerTest, EventsForGoodAndBrokenFiles) {
    std::string truncatedHeader = intro();
    truncatedHeader.resize(mediaStart(truncatedHeader) / 2);
    std::string truncatedData = intro();
    truncatedData.resize(mediaStart(truncatedData) + (truncatedData.size() - mediaStart(truncatedData)) / 2);
    struct Case {
        const char* name;
        std::string bytes; // empty: no file at all
        std::vector<Event> expected;
        double endsAfter;   // COMPLETED at about this time (± a picture)
        const char* logged; // a log line that names the file
    };
    const Case cases[] = {
        {"whole.mp4", intro(), {Event::PLAYING, Event::COMPLETED}, 3.0, nullptr},
        {"missing.mp4", "", {Event::ERROR}, 0, "cannot play"},
        {"text.mp4", "this is not a video", {Event::ERROR}, 0, "cannot play"},
        {"novideo.mp4", withoutVideo(), {Event::ERROR}, 0, "cannot play"},
        {"toowide.mp4", tooWide(), {Event::ERROR}, 0, "cannot play"},
        {"cut-header.mp4", truncatedHeader, {Event::ERROR}, 0, "cannot play"},
        // The header is whole but the pictures are garbage from the first one on.
        {"garbage.mp4", scrambled(0.02, 2000), {Event::PLAYING, Event::ERROR}, 0, "cannot play"},
        // Good pictures, then the file ends or breaks: complete after the last good one.
        {"cut-data.mp4", truncatedData, {Event::PLAYING, Event::COMPLETED}, 44.0 / kFps, nullptr},
        {"broken.mp4",
         scrambled(0.6, 3000),
         {Event::PLAYING, Event::COMPLETED},
         52.0 / kFps,
         "last good picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        completedAt = -1;
        harness.logs().clear();
        if (!c.bytes.empty()) write(c.name, c.bytes);
        start(c.name);
        stepUntilEnd(5);
        harness.stepSeconds(0.5);
        EXPECT_EQ(events, c.expected);
        if (c.endsAfter > 0) {
            EXPECT_NEAR(completedAt, c.endsAfter, 1.5 / kFps);
        }
        if (c.logged) {
            EXPECT_EQ(harness.logs().count("VideoPlayer: "), 1u) << joined(harness.logs());
            EXPECT_TRUE(harness.logs().contains("\"" + std::string(c.name) + "\"")) << joined(harness.logs());
            EXPECT_TRUE(harness.logs().contains(c.logged)) << joined(harness.logs());
        }
    }
}

TEST_F(VideoPlayerTest, PauseHoldsAndPlayGoesOn) {
    write("intro.mp4", intro());
    VideoPlayer* player = start("intro.mp4");
    harness.stepSeconds(1.0);
    player->pause();
    const double pausedAt = player->getCurrentTime();
    harness.stepSeconds(5.0);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED}));
    EXPECT_EQ(player->getCurrentTime(), pausedAt);

    player->play();
    harness.stepSeconds(0.5);
    // The node's own pause and resume (a menu pausing a page's nodes) pause and resume the video.
    Node* node = player;
    node->pause();
    harness.stepSeconds(1.0);
    node->resume();
    while (events.size() < 6 && player->getCurrentTime() < 4)
        harness.step(1);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::PLAYING, Event::PAUSED,
                                          Event::PLAYING, Event::COMPLETED}));
    EXPECT_NEAR(completedAt, 3.0, 1.5 / kFps);
}

TEST_F(VideoPlayerTest, StopNeverCompletesAndPlayStartsOver) {
    write("intro.mp4", intro());
    VideoPlayer* player = start("intro.mp4");
    harness.stepSeconds(0.5);
    player->stop();
    harness.stepSeconds(5.0);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::STOPPED}));
    EXPECT_EQ(player->getCurrentTime(), 0.0);

    player->play();
    harness.stepSeconds(2.8);
    EXPECT_EQ(events.back(), Event::PLAYING);
    harness.stepSeconds(0.4);
    EXPECT_EQ(events.back(), Event::COMPLETED);
    // Played again after its end it starts from the beginning.
    player->play();
    harness.stepSeconds(1.0);
    EXPECT_EQ(events.back(), Event::PLAYING);
    EXPECT_NEAR(player->getCurrentTime(), 1.0, 0.05);
}

// The sound track plays in the mixer while the picture plays, and pauses and stops with it.
TEST_F(VideoPlayerTest, TheSoundTrackPlaysThroughTheMixer) {
    write("intro.mp4", intro());
    VideoPlayer* player = start("intro.mp4");
    AudioNullSink* sink = AudioMixer::shared().nullSink();
    ASSERT_NE(sink, nullptr);
    harness.stepSeconds(1.0);
    EXPECT_TRUE(AudioMixer::shared().isAlive(player->getSoundVoice()));
    EXPECT_GT(sink->masterLevel().rms, 0.05f);
    EXPECT_LT(sink->masterLevel().peak, 1.0f);

    player->pause();
    harness.step(2);
    EXPECT_EQ(sink->masterLevel().peak, 0.0f);
    player->play();
    harness.step(2);
    EXPECT_GT(sink->masterLevel().rms, 0.05f);

    const AudioMixer::Handle voice = player->getSoundVoice();
    player->stop();
    harness.step(2);
    EXPECT_FALSE(AudioMixer::shared().isAlive(voice));
    EXPECT_EQ(sink->masterLevel().peak, 0.0f);
}

// Off the scene nothing decodes: the worker and the decoder's threads are gone at once, and the
// sound stops; back on the scene it goes on from where it was.
TEST_F(VideoPlayerTest, LeavingTheSceneStopsDecoding) {
    write("intro.mp4", intro());
    const int before = threadCount();
    VideoPlayer* player = start("intro.mp4");
    harness.stepSeconds(1.0);
    EXPECT_GT(threadCount(), before);
    const AudioMixer::Handle voice = player->getSoundVoice();
    const double at = player->getCurrentTime();

    RefPtr<VideoPlayer> kept(player);
    player->removeFromParent();
    EXPECT_EQ(threadCount(), before);
    EXPECT_FALSE(AudioMixer::shared().isAlive(voice));

    scene->addChild(player);
    harness.stepSeconds(0.5);
    EXPECT_NEAR(player->getCurrentTime(), at + 0.5, 0.05);
    EXPECT_TRUE(AudioMixer::shared().isAlive(player->getSoundVoice()));
    stepUntilEnd(5);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));

    kept.reset();
    player->removeFromParent();
    EXPECT_EQ(threadCount(), before);
}

TEST_F(VideoPlayerTest, LetterboxesInsideItsRectangle) {
    write("Intro 750x1334.mp4", intro());
    VideoPlayer* player = start("Intro 750x1334.mp4");

    // 750 × 1334 scaled to the full height 2048 is 1151.4 wide: bars of 192.3 left and right.
    const Rect shown = player->getVideoRect();
    EXPECT_NEAR(shown.size.height, 2048.0f, 0.01f);
    EXPECT_NEAR(shown.size.width, 750.0f * 2048.0f / 1334.0f, 0.01f);
    EXPECT_NEAR(shown.getMinX(), 192.3f, 0.1f);
    EXPECT_NEAR(1536.0f - shown.getMaxX(), shown.getMinX(), 0.01f);
    EXPECT_NEAR(shown.getMinY(), 0.0f, 0.01f);

    // A wide area pillarboxes the other way; without the setting the picture fills it.
    player->setContentSize(Size(2000, 1000));
    const Rect wide = player->getVideoRect();
    EXPECT_NEAR(wide.size.height, 1000.0f, 0.01f);
    EXPECT_NEAR(wide.getMinX(), (2000.0f - 1000.0f * 750.0f / 1334.0f) / 2, 0.01f);
    player->setKeepAspectRatioEnabled(false);
    EXPECT_EQ(player->getVideoRect(), Rect(0, 0, 2000, 1000));
}

// The pictures drawn, on a tablet-shaped frame: the right picture at each time, letterboxed, above
// whatever the scene draws after the player.
class VideoPictureTest : public ::testing::Test {
protected:
    static stage::testing::HarnessOptions options() {
        stage::testing::HarnessOptions o;
        o.frameSize = Size(384, 512);
        o.designSize = Size(1536, 2048);
        return o;
    }

    void SetUp() override {
        ASSERT_TRUE(harness.hasGL());
        std::ofstream(harness.resourceRoot() + "intro.mp4", std::ios::binary) << intro();
        harness.renderer()->setClearColor(Color4F(1, 1, 1, 1));
        scene = Scene::create();
        harness.runScene(scene);
        player = VideoPlayer::create();
        player->setFileName("intro.mp4");
        player->setContentSize(Size(1536, 2048));
        player->setPosition(Vec2(768, 1024));
        player->setKeepAspectRatioEnabled(true);
        scene->addChild(player);
        // Drawn after the player, yet under its picture: the video lies above the scene.
        DrawNode* cover = DrawNode::create();
        cover->drawSolidRect(Vec2(0, 0), Vec2(1536, 2048), Color4F(0, 0, 1, 1));
        scene->addChild(cover);
    }

    // The picture on screen, told by the bar's place in a column near the picture's left edge;
    // -1 when no bar shows.
    int shownFrame() {
        const Rect r = player->getVideoRect();
        const float x = r.getMinX() + r.size.width * 0.02f;
        float first = -1, last = -1;
        for (float y = r.getMaxY() - 1; y > r.getMinY(); y -= 1) {
            const Color4B c = harness.pixelAt(Vec2(x, y));
            if (c.r > 200 && c.g > 100 && c.g < 230 && c.b < 90) {
                if (first < 0) first = y;
                last = y;
            }
        }
        if (first < 0) return -1;
        const float centre = (r.getMaxY() - (first + last) / 2) / r.size.height * kHeight;
        int best = 0;
        for (int f = 1; f < kFrames; ++f)
            if (std::fabs(barCentre(f) - centre) < std::fabs(barCentre(best) - centre)) best = f;
        return best;
    }

    int dueFrame() const { return static_cast<int>(std::floor(player->getCurrentTime() * kFps + 1e-6)); }

    stage::testing::GLHarness harness{options()};
    Scene* scene = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoPictureTest, ShowsThePictureOfEachTime) {
    harness.step(1);
    // Nothing is shown before it plays: the scene's cover.
    EXPECT_EQ(harness.pixelAt(Vec2(768, 1024)), Color4B(0, 0, 255, 255));

    player->play();
    double at = 0;
    for (double t : {0.5, 1.5, 2.5}) {
        harness.stepSeconds(t - at);
        at = t;
        SCOPED_TRACE(player->getCurrentTime());
        EXPECT_NEAR(player->getCurrentTime(), t, 1.0 / 60 + 1e-9);
        EXPECT_EQ(shownFrame(), dueFrame());
        // Letterboxed: the scene shows in the bars left and right, the picture over the full height.
        EXPECT_EQ(harness.pixelAt(Vec2(100, 1024)), Color4B(0, 0, 255, 255));
        EXPECT_EQ(harness.pixelAt(Vec2(1436, 1024)), Color4B(0, 0, 255, 255));
        const Color4B inside = harness.pixelAt(Vec2(300, 20));
        EXPECT_LT(inside.b, 100) << "the picture's dark ramp";
    }
}

TEST_F(VideoPictureTest, PauseHoldsThePictureAndStopShowsTheFirstOnTheNextPlay) {
    player->play();
    harness.stepSeconds(1.5);
    player->pause();
    harness.step(1);
    const int held = shownFrame();
    EXPECT_EQ(held, dueFrame());
    harness.stepSeconds(1.0);
    EXPECT_EQ(shownFrame(), held);

    player->play();
    harness.stepSeconds(0.5);
    EXPECT_EQ(shownFrame(), dueFrame());
    EXPECT_GT(shownFrame(), held + 10);

    player->stop();
    harness.step(1);
    EXPECT_EQ(harness.pixelAt(Vec2(768, 1024)), Color4B(0, 0, 255, 255)) << "nothing shows after a stop";
    player->play();
    harness.step(1);
    EXPECT_EQ(shownFrame(), 0);
}

// With coarse steps (a slow frame rate) pictures in between are skipped, never shown late.
TEST(VideoPictureSteps, CoarseStepsShowTheDuePicture) {
    stage::testing::HarnessOptions o;
    o.frameSize = Size(384, 512);
    o.designSize = Size(1536, 2048);
    o.frameInterval = 0.25;
    stage::testing::GLHarness harness(o);
    ASSERT_TRUE(harness.hasGL());
    std::ofstream(harness.resourceRoot() + "intro.mp4", std::ios::binary) << intro();
    Scene* scene = Scene::create();
    harness.runScene(scene);
    VideoPlayer* player = VideoPlayer::create();
    player->setFileName("intro.mp4");
    player->setContentSize(Size(1536, 2048));
    player->setPosition(Vec2(768, 1024));
    scene->addChild(player);
    player->play();
    std::vector<Event> events;
    player->addEventListener([&](Ref*, Event e) { events.push_back(e); });
    for (int i = 0; i < 11; ++i) {
        harness.step(1);
        // Stretched to the whole rectangle here: picture row = (2048 - y) / 2048 × 1334.
        float first = -1, last = -1;
        for (float y = 2047; y > 0; y -= 1) {
            const Color4B c = harness.pixelAt(Vec2(30, y));
            if (c.r > 200 && c.g > 100 && c.g < 230 && c.b < 90) {
                if (first < 0) first = y;
                last = y;
            }
        }
        const int due =
            std::min(kFrames - 1, static_cast<int>(std::floor(player->getCurrentTime() * kFps + 1e-6)));
        const float centre = (2048 - (first + last) / 2) / 2048 * kHeight;
        EXPECT_NEAR(centre, barCentre(due), 4.0f) << player->getCurrentTime();
    }
    harness.step(2);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));
}

// The open-and-probe entry over bytes in memory, as fuzzing calls it.
TEST(VideoDecoderTest, OpensBytesAndDecodesEveryPicture) {
    std::string error;
    const std::string bytes = intro();
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::openBytes(bytes.data(), bytes.size(), error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->codecName(), "h264");
    ASSERT_TRUE(decoder->enableAudio(48000));
    int pictures = 0;
    double sound = 0;
    double last = -1;
    VideoDecoder::Picture picture;
    std::vector<uint8_t> rgba(static_cast<size_t>(decoder->width() * decoder->height() * 4));
    for (;;) {
        const VideoDecoder::Status status =
            decoder->next(picture, [&](const float*, int frames, double) { sound += frames / 48000.0; });
        if (status != VideoDecoder::Status::Picture) {
            EXPECT_EQ(status, VideoDecoder::Status::End) << decoder->error();
            break;
        }
        EXPECT_GT(picture.time, last);
        last = picture.time;
        ASSERT_TRUE(decoder->convert(picture, rgba.data()));
        ++pictures;
    }
    EXPECT_EQ(pictures, kFrames);
    EXPECT_NEAR(last, (kFrames - 1.0) / kFps, 1e-3);
    EXPECT_NEAR(sound, 3.0, 0.05);

    for (const std::string& bad : {std::string(),
                                   std::string("\0\0\0\x08"
                                               "ftyp",
                                               8),
                                   bytes.substr(0, 100)})
        EXPECT_EQ(VideoDecoder::openBytes(bad.data(), bad.size(), error), nullptr);
}

} // namespace
