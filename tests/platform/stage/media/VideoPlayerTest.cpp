#include "stage/media/VideoPlayer.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/testing/GLHarness.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace stage;
using stage::testing::Harness;
using Event = VideoPlayer::EventType;

namespace {

// Just enough of an MP4 file: ftyp, moov with mvhd and a video track header, an empty mdat.
struct Mp4 {
    int mvhdVersion = 0;
    uint32_t timescale = 1000;
    uint64_t duration = 2000;
    uint32_t width = 750, height = 1334;
    bool largeMoov = false;
    bool withMvhd = true;

    static void put(std::string& out, uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    static std::string box(const char* type, const std::string& payload, bool large = false) {
        std::string out;
        if (large) {
            put(out, 1, 4);
            out.append(type, 4);
            put(out, payload.size() + 16, 8);
        } else {
            put(out, payload.size() + 8, 4);
            out.append(type, 4);
        }
        return out + payload;
    }
    std::string bytes() const {
        std::string mvhd;
        put(mvhd, static_cast<uint64_t>(mvhdVersion) << 24, 4);
        const int timeBytes = mvhdVersion == 1 ? 8 : 4;
        put(mvhd, 0, timeBytes);
        put(mvhd, 0, timeBytes);
        put(mvhd, timescale, 4);
        put(mvhd, duration, timeBytes);
        mvhd.append(80, '\0');

        std::string tkhd;
        put(tkhd, 3, 4); // version 0, flags enabled | in movie
        tkhd.append(72, '\0');
        put(tkhd, static_cast<uint64_t>(width) << 16, 4);
        put(tkhd, static_cast<uint64_t>(height) << 16, 4);

        std::string moov = (withMvhd ? box("mvhd", mvhd) : std::string()) + box("trak", box("tkhd", tkhd));
        return box("ftyp", "isom\0\0\2\0isom", false) + box("moov", moov, largeMoov) + box("mdat", "");
    }
};

class VideoPlayerTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(harness.resourceRoot() + name, std::ios::binary) << bytes;
    }

    VideoPlayer* start(const std::string& name) {
        Scene* scene = Scene::create();
        harness.runScene(scene);
        VideoPlayer* player = VideoPlayer::create();
        player->setFileName(name);
        player->setContentSize(Size(1536, 2048));
        // The intro's order: play, then place it, then listen, then add it.
        player->play();
        player->setPosition(Vec2(768, 1024));
        player->setKeepAspectRatioEnabled(true);
        player->addEventListener([this](Ref*, Event type) { events.push_back(type); });
        scene->addChild(player);
        return player;
    }

    Harness harness;
    std::vector<Event> events;
};

TEST_F(VideoPlayerTest, CompletesAfterTheHeadersDuration) {
    struct Case {
        const char* name;
        Mp4 file;
        double seconds;
    };
    Mp4 v1;
    v1.mvhdVersion = 1;
    v1.timescale = 90000;
    v1.duration = 270000;
    Mp4 large;
    large.largeMoov = true;
    large.duration = 1500;
    const Case cases[] = {{"v0.mp4", Mp4{}, 2.0}, {"v1.mp4", v1, 3.0}, {"large.mp4", large, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        write(c.name, c.file.bytes());
        VideoPlayer* player = start(c.name);
        EXPECT_DOUBLE_EQ(player->getDuration(), c.seconds);

        harness.stepSeconds(c.seconds - 0.1);
        EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING}));
        EXPECT_TRUE(player->isPlaying());
        harness.stepSeconds(0.2);
        EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));
        EXPECT_FALSE(player->isPlaying());
        harness.stepSeconds(1.0);
        EXPECT_EQ(events.size(), 2u);
    }
}

TEST_F(VideoPlayerTest, PauseHoldsAndPlayGoesOn) {
    write("intro.mp4", Mp4{}.bytes());
    VideoPlayer* player = start("intro.mp4");
    harness.stepSeconds(1.0);
    player->pause();
    harness.stepSeconds(5.0);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED}));

    player->play();
    harness.stepSeconds(0.9);
    EXPECT_EQ(events.size(), 3u);
    harness.stepSeconds(0.2);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::PLAYING, Event::COMPLETED}));
}

TEST_F(VideoPlayerTest, StopNeverCompletes) {
    write("intro.mp4", Mp4{}.bytes());
    VideoPlayer* player = start("intro.mp4");
    harness.stepSeconds(0.5);
    player->stop();
    harness.stepSeconds(5.0);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::STOPPED}));
    EXPECT_EQ(player->getCurrentTime(), 0.0);

    // Played again it starts from the beginning.
    player->play();
    harness.stepSeconds(1.9);
    EXPECT_EQ(events.back(), Event::PLAYING);
    harness.stepSeconds(0.2);
    EXPECT_EQ(events.back(), Event::COMPLETED);
}

TEST_F(VideoPlayerTest, UnreadableFilesReportAnError) {
    Mp4 noHeader;
    noHeader.withMvhd = false;
    Mp4 noScale;
    noScale.timescale = 0;
    std::string truncated = Mp4{}.bytes();
    truncated.resize(40);
    struct Case {
        const char* name;
        std::string bytes; // empty: no file at all
    };
    const Case cases[] = {{"missing.mp4", ""},
                          {"text.mp4", "this is not a video"},
                          {"truncated.mp4", truncated},
                          {"noheader.mp4", noHeader.bytes()},
                          {"noscale.mp4", noScale.bytes()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        harness.logs().clear();
        if (!c.bytes.empty()) write(c.name, c.bytes);
        start(c.name);
        harness.step(2);
        EXPECT_EQ(events, (std::vector<Event>{Event::ERROR}));
        EXPECT_EQ(harness.logs().count("VideoPlayer: cannot play \"" + std::string(c.name) + "\""), 1u);
    }
}

TEST_F(VideoPlayerTest, LetterboxesInsideItsRectangle) {
    write("Intro 750x1334.mp4", Mp4{}.bytes());
    VideoPlayer* player = start("Intro 750x1334.mp4");
    EXPECT_EQ(player->getVideoSize(), Size(750, 1334));

    // 750 × 1334 scaled to the full height 2048 is 1151.4 wide: bars of 192.3 left and right.
    const Rect shown = player->getVideoRect();
    EXPECT_NEAR(shown.size.height, 2048.0f, 0.01f);
    EXPECT_NEAR(shown.size.width, 750.0f * 2048.0f / 1334.0f, 0.01f);
    EXPECT_NEAR(shown.getMinX(), (1536.0f - shown.size.width) / 2, 0.01f);
    EXPECT_NEAR(1536.0f - shown.getMaxX(), shown.getMinX(), 0.01f);
    EXPECT_NEAR(shown.getMinX(), 192.3f, 0.1f);
    EXPECT_NEAR(shown.getMinY(), 0.0f, 0.01f);

    // A wide area pillarboxes the other way; without the setting the picture fills it.
    player->setContentSize(Size(2000, 1000));
    const Rect wide = player->getVideoRect();
    EXPECT_NEAR(wide.size.height, 1000.0f, 0.01f);
    EXPECT_NEAR(wide.getMinX(), (2000.0f - 1000.0f * 750.0f / 1334.0f) / 2, 0.01f);
    player->setKeepAspectRatioEnabled(false);
    EXPECT_EQ(player->getVideoRect(), Rect(0, 0, 2000, 1000));
}

// The intro the demo book ships is read the same way.
TEST(VideoFileInfoTest, ReadsTheDemoBooksIntro) {
    VideoFileInfo info;
    std::string error;
    ASSERT_TRUE(VideoFileInfo::read(std::string(ORV_BOOK_DIR) + "/Video/Intro 750x1334.mp4", info, error))
        << error;
    EXPECT_GT(info.getDuration(), 0.0);
    EXPECT_EQ(info.getWidth(), 750.0f);
    EXPECT_EQ(info.getHeight(), 1334.0f);
}

// The picture drawn: black where the video shows, the scene (white here) in the bars around it.
TEST(VideoPlayerPicture, BlackPictureWithBarsOfTheRightSize) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(192, 256);
    options.designSize = Size(1536, 2048);
    stage::testing::GLHarness harness(options);
    ASSERT_TRUE(harness.hasGL());
    std::ofstream(harness.resourceRoot() + "intro.mp4", std::ios::binary) << Mp4{}.bytes();
    harness.renderer()->setClearColor(Color4F(1, 1, 1, 1));

    Scene* scene = Scene::create();
    harness.runScene(scene);
    VideoPlayer* player = VideoPlayer::create();
    player->setFileName("intro.mp4");
    player->setContentSize(Size(1536, 2048));
    player->setPosition(Vec2(768, 1024));
    player->setKeepAspectRatioEnabled(true);
    scene->addChild(player);
    harness.step(1);
    // Nothing is shown before it plays.
    EXPECT_EQ(harness.pixelAt(Vec2(768, 1024)).r, 255);

    player->play();
    harness.step(1);
    // Bars of 192.3 on each side; the picture between them, over the full height.
    for (float x : {150.0f, 1386.0f})
        EXPECT_EQ(harness.pixelAt(Vec2(x, 1024)).r, 255) << x;
    for (float x : {240.0f, 768.0f, 1296.0f}) {
        EXPECT_EQ(harness.pixelAt(Vec2(x, 1024)).r, 0) << x;
        EXPECT_EQ(harness.pixelAt(Vec2(x, 10)).r, 0) << x;
        EXPECT_EQ(harness.pixelAt(Vec2(x, 2040)).r, 0) << x;
    }

    // Moved away, as the intro does on completion, the picture leaves the screen.
    player->setPosition(Vec2(9000, 9000));
    harness.step(1);
    EXPECT_EQ(harness.pixelAt(Vec2(768, 1024)).r, 255);
}

} // namespace
