#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVVideoIntro.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

namespace {
ORVVideoIntro* intro() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<ORVVideoIntro*>(scene->getChildren().front());
}
} // namespace

TEST(Intro, TheManagerIsBuiltWhileTheVideoPlaysAndItsEndStartsTheBook) {
    BookHarness book(BookOptions{.open = false});
    book.launch();
    ORVVideoIntro* video = intro();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->player, nullptr);
    EXPECT_NE(ORVManager::existingInstance(), nullptr);
    EXPECT_EQ(book.manager()->currentPageNode, nullptr);
    const double duration = video->player->getDuration();
    ASSERT_GT(duration, 0);
    // The intro scene goes when the book starts; keep its player to look at it afterwards.
    RefPtr<VideoPlayer> player(video->player);
    // Letterboxed into the visible area: the video's shape centred in it.
    const Rect shown = video->player->getVideoRect();
    EXPECT_NEAR(shown.size.width / shown.size.height, 750.0f / 1334.0f, 0.01f);

    book.harness().stepSeconds(duration - 0.5);
    EXPECT_EQ(book.manager()->currentPageNode, nullptr);
    ASSERT_TRUE(book.waitForPage(3));
    EXPECT_EQ(book.position(), "cover 1");
    EXPECT_EQ(player->getPosition(), Vec2(9000, 9000));
}

// The intro really plays: mid-way its picture is on screen, the frame of that time, letterboxed in
// the tablet's visible area with black around it.
TEST(Intro, ShowsTheVideoLetterboxedOverBlack) {
    BookHarness book(BookOptions{.open = false, .gl = true});
    book.launch();
    ORVVideoIntro* video = intro();
    ASSERT_NE(video, nullptr);
    auto* gl = dynamic_cast<stage::testing::GLHarness*>(&book.harness());
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->hasGL());
    book.harness().stepSeconds(1.5);
    ASSERT_TRUE(video->player->isPlaying());

    const Rect shown = video->player->getVideoRect();
    const Vec2 corner = video->player->convertToWorldSpace(shown.origin);
    // The bar of the demo intro: an orange band whose top row is 40 + frame * 1214 / 89 of 1334.
    const int frame = static_cast<int>(video->player->getCurrentTime() * 30 + 1e-6);
    const float barMiddle = 40.0f + static_cast<float>(frame * 1214 / 89) + 20.0f;
    const float y = corner.y + shown.size.height * (1.0f - barMiddle / 1334.0f);
    const Color4B bar = gl->pixelAt(Vec2(corner.x + 10, y));
    EXPECT_GT(bar.r, 200);
    EXPECT_GT(bar.g, 100);
    EXPECT_LT(bar.b, 90);
    // Not black above the bar (the picture's ramp), and black beside the picture.
    const Color4B ramp = gl->pixelAt(Vec2(corner.x + 10, corner.y + shown.size.height - 20));
    EXPECT_GT(ramp.r, 30);
    for (float x : {corner.x - 40, corner.x + shown.size.width + 40}) {
        const Color4B outside = gl->pixelAt(Vec2(x, y));
        EXPECT_EQ(outside.r + outside.g + outside.b, 0) << x;
    }
}

TEST(Intro, PausingTheVideoHoldsTheIntroUntilItsTimeOut) {
    BookHarness book(BookOptions{.open = false});
    book.launch();
    ORVVideoIntro* video = intro();
    ASSERT_NE(video, nullptr);
    video->player->pause();
    book.harness().stepSeconds(video->player->getDuration() + 1);
    EXPECT_EQ(book.manager()->currentPageNode, nullptr);
    // The time-out still lets the book start, and only once.
    ASSERT_TRUE(book.waitForPage(10));
    book.harness().stepSeconds(10);
    EXPECT_EQ(book.logs().count("destruido app campaign manager"), 1u);
}

TEST(Intro, AnErrorEventStartsTheBookOnceAndOtherEventsDoNot) {
    BookHarness book(BookOptions{.open = false});
    book.launch();
    ORVVideoIntro* video = intro();
    ASSERT_NE(video, nullptr);
    for (auto event :
         {VideoPlayer::EventType::PLAYING, VideoPlayer::EventType::PAUSED, VideoPlayer::EventType::STOPPED})
        video->videoEventCallback(video->player, event);
    book.step(3);
    EXPECT_EQ(book.manager()->currentPageNode, nullptr);

    video->videoEventCallback(video->player, VideoPlayer::EventType::ERROR);
    // A completion reported after the error does not start the book a second time.
    video->videoEventCallback(video->player, VideoPlayer::EventType::COMPLETED);
    ASSERT_TRUE(book.waitForPage(3));
    book.harness().stepSeconds(12); // past the time-out, before the cover's hint turns the page
    EXPECT_EQ(book.logs().count("destruido app campaign manager"), 1u);
    EXPECT_EQ(book.position(), "cover 1");
}

TEST(Intro, WithoutTheVideoFileTheBookStartsAtOnce) {
    namespace fs = std::filesystem;
    // The demo book without its Video folder.
    const fs::path root = fs::temp_directory_path() / ("orv-no-video-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(orvtest::demoBookPath()))
        if (entry.path().filename() != "Video")
            fs::create_symlink(fs::absolute(entry.path()), root / entry.path().filename());
    BookHarness book(BookOptions{.open = false});
    FileUtils::getInstance()->setDefaultResourceRootPath(root.string() + "/");
    FileUtils::getInstance()->purgeCachedEntries();
    book.launch();
    EXPECT_TRUE(book.logs().contains("no intro video"));
    ASSERT_TRUE(book.waitForPage(3));
    EXPECT_EQ(book.position(), "cover 1");
    EXPECT_EQ(book.logs().count("destruido app campaign manager"), 1u);
    fs::remove_all(root);
}
