/*
 * Checks the vibration record, screen density and tilt that Device keeps behind static calls. The
 * values outlast a test, so each test sets them back at its end.
 */
#include "stage/core/Device.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace stage {
namespace {

TEST(DeviceTest, VibrationsAreRecordedAndLogged) {
    test::LogCapture logs;
    Device::clearVibrations();
    Device::vibrate(0.5f);
    Device::vibrate(0.5f);
    Device::vibrate(-1.0f); // not a duration
    // Equal durations are kept as separate entries, while the negative one leaves no trace in the
    // list.
    EXPECT_EQ(Device::getVibrations(), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(logs.countContaining("vibrate for 0.5 s"), 2u);
    Device::clearVibrations();
    EXPECT_TRUE(Device::getVibrations().empty());
}

TEST(DeviceTest, DensityDefaultsTo160AndCanBeSet) {
    EXPECT_EQ(Device::getDPI(), 160);
    Device::setDPI(320);
    EXPECT_EQ(Device::getDPI(), 320);
    // Zero brings back the default of 160 instead of being stored.
    Device::setDPI(0);
    EXPECT_EQ(Device::getDPI(), 160);
}

TEST(DeviceTest, TiltReadsZeroUntilSet) {
    EXPECT_EQ(Device::getTilt(), Vec2(0, 0));
    Device::setTilt(Vec2(0.5f, -0.3f));
    EXPECT_EQ(Device::getTilt(), Vec2(0.5f, -0.3f));
    Device::setTilt(Vec2(0, 0));
    EXPECT_EQ(Device::getTilt(), Vec2(0, 0));
}

} // namespace
} // namespace stage
