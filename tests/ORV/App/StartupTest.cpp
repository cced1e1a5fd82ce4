/*
 * Checks what the app settles at launch: the device kind from the screen's shape, the resource
 * folder from its height, the search paths, the design size and the settings. Pure lookups run
 * over tables of cases chosen at the limits, while launch behaviour is checked by launching a
 * BookHarness and reading back the shared Director and FileUtils.
 */
#include "BookApplication.h"
#include "SharedConstants.h"
#include "Utils/ORVConfig.h"
#include "BookHarness.h"
#include "Utils/ORVDevice.h"
#include "Utils/mstd.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;
using stage::testing::HarnessOptions;

TEST(Startup, DeviceKindFollowsTheScreenShape) {
    struct Case {
        Size frame;
        float scale;
        const char* expected;
    };
    const Case cases[] = {
        {{1080, 1920}, 1, "iphone"}, // ratio 1.78
        {{1536, 2048}, 1, "ipad"},   // ratio 1.33
        {{500, 800}, 1, "iphone"},   // ratio 1.6, 500 points wide
        {{1080, 1728}, 2, "iphone"}, // ratio 1.6, 540 points
        {{1100, 1760}, 2, "ipad"},   // ratio 1.6, 550 points is not below 550
        {{1100, 1760}, 1, "ipad"},
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.frameSize = c.frame;
        Harness h(options);
        // Width is judged in points, pixels over this scale: 1100 at scale 2 gives 550, at scale 1
        // it gives 1100.
        h.view()->setContentScaleFactor(c.scale);
        EXPECT_EQ(ORVDevice::getCurrentDevice(), c.expected)
            << c.frame.width << "x" << c.frame.height << "@" << c.scale;
    }
}

// Pairs of neighbouring heights pin each limit: 480, 1136 and 2046 are the last heights of their
// folders.
TEST(Startup, ResolutionFolderByFrameHeight) {
    const std::pair<float, const char*> cases[] = {
        {480, "resources-1x"},  {481, "resources-2x"},  {1136, "resources-2x"},
        {1137, "resources-3x"}, {2046, "resources-3x"}, {2047, "resources-4x"},
    };
    for (const auto& [height, folder] : cases)
        EXPECT_EQ(BookApplication::resolutionFolderForHeight(height), folder);
}

TEST(Startup, LaunchSetsResolutionPathsAndTheIntro) {
    struct Case {
        std::string mounted;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"", {"res", "", "/res", "file:///android_asset"}},
        {"/mnt/obb", {"res", "/mnt/obb", "/mnt/obb/res", "file:///android_asset"}},
    };
    for (const Case& c : cases) {
        orvtest::BookHarness book(orvtest::BookOptions{.open = false});
        // Has to be stored before launch(), which builds the search paths from it: /mnt/obb yields
        // /mnt/obb and /mnt/obb/res, and no value yields an empty path and /res.
        if (!c.mounted.empty()) UserDefault::getInstance()->setStringForKey("MountedPath", c.mounted);
        book.launch();
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), c.paths);
        EXPECT_EQ(FileUtils::getInstance()->getSearchResolutionsOrder(),
                  std::vector<std::string>{"resources-4x"});
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getWinSize(), Size(1536, 2048));
        EXPECT_FALSE(director->isDisplayStats());
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    }
    orvtest::BookHarness phone(orvtest::BookOptions{.device = "iphone", .open = false});
    phone.launch();
    EXPECT_EQ(Director::getInstance()->getVisibleSize().width, 640);
    EXPECT_EQ(FileUtils::getInstance()->getSearchResolutionsOrder(),
              std::vector<std::string>{"resources-3x"});
}

// Floats keep six significant digits and no trailing zeros, so 1234567 becomes 1.23457e+06.
TEST(Startup, NumbersToText) {
    EXPECT_EQ(mstd::to_string(-3), "-3");
    EXPECT_EQ(mstd::to_string(2.0f), "2");
    EXPECT_EQ(mstd::to_string(0.25f), "0.25");
    EXPECT_EQ(mstd::to_string(1234567.0f), "1.23457e+06");
    EXPECT_EQ(mstd::to_string(7u), "7");
    EXPECT_EQ(mstd::to_string(std::string("p26")), "p26");
}

TEST(Startup, TheAccessKeysAreSettingsNotBuiltIn) {
    orvtest::BookHarness book(orvtest::BookOptions{.open = false});
    ORVConfig::reload();
    EXPECT_EQ(SharedConstants::accessKey1().size(), 40u);
    EXPECT_EQ(SharedConstants::accessKey2().size(), 40u);
    EXPECT_NE(SharedConstants::accessKey1(), SharedConstants::accessKey2());
    // Seen by the very next call, so the key is looked up each time rather than kept from the
    // first read.
    ORVConfig::setOverride("accessKey1", "another");
    EXPECT_EQ(SharedConstants::accessKey1(), "another");
    // Overrides would otherwise stay for later tests in the same process.
    ORVConfig::clearOverrides();
}
