/*
 * Checks how queued alerts are drawn and answered on screen. Alerts enter through the queue, a
 * harness step lets the overlay pick up the next one, and simulated taps answer it. Results are
 * read from three places: rendered pixels, the recorded dismissals, and a counter of touches that
 * got through to the scene. The white scene makes the dimming measurable.
 */
#include "java/AlertOverlay.h"
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"

#include "DismissalRecorder.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using java::AlertOverlay;
using java::JavaRuntime;
using java::NativeAlertQueue;

namespace {

// Both sizes have the same shape, with 4 design units to a frame pixel. The coordinates in the
// tests are design units, so x runs to 1536 and y to 2048.
stage::testing::HarnessOptions tablet() {
    stage::testing::HarnessOptions o;
    o.frameSize = stage::Size(384, 512);
    o.designSize = stage::Size(1536, 2048);
    return o;
}

class AlertOverlayTest : public ::testing::Test {
protected:
    // The reset comes before the recorder is registered, so the recorder goes onto a fresh
    // runtime. The overlay is installed last, when a scene is already running.
    void SetUp() override {
        ASSERT_TRUE(harness.hasGL());
        JavaRuntime::getInstance()->reset();
        ASSERT_TRUE(javatest::registerDismissalRecorder());
        harness.renderer()->setClearColor(stage::Color4F(1, 1, 1, 1));
        runCountingScene();
        ASSERT_NE(AlertOverlay::install(), nullptr);
    }
    void TearDown() override {
        AlertOverlay::uninstall();
        JavaRuntime::getInstance()->reset();
    }

    // A scene whose own listener counts the touches that reach it.
    void runCountingScene() {
        stage::Scene* scene = stage::Scene::create();
        auto* listener = stage::EventListenerTouchOneByOne::create();
        // Returning true claims the touch. The count stays at 0 as long as the overlay takes the
        // touches first.
        listener->onTouchBegan = [this](stage::Touch*, stage::Event*) {
            ++sceneTouches;
            return true;
        };
        stage::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                     scene);
        harness.runScene(scene);
    }

    static stage::Vec2 centreOf(const stage::Rect& r) { return {r.getMidX(), r.getMidY()}; }

    stage::testing::GLHarness harness{tablet()};
    int sceneTouches = 0;
    // Refers to one record shared by the whole program; registering the recorder in SetUp empties
    // it for each test.
    javatest::Dismissals& answers = javatest::dismissals();
};

TEST_F(AlertOverlayTest, DrawnOverTheSceneAndAnsweredByItsButtons) {
    std::string id;
    // Shown from a second thread, as a push message might be. The join has to come before id is
    // read, because the thread writes it.
    std::thread push(
        [&id] { id = NativeAlertQueue::getInstance()->show("News", "A new story", "Cancel", "OK", ""); });
    push.join();
    harness.step(2);
    AlertOverlay* overlay = AlertOverlay::getInstance();
    ASSERT_EQ(overlay->getShownAlertId(), id);

    // The scene is dimmed, the panel is light, the positive button sits right of the negative one.
    EXPECT_NEAR(harness.pixelAt(stage::Vec2(40, 40)).r, 128, 8);
    // Buttons are found by their label. The empty third label gets no button, which shows as a
    // width of 0.
    const stage::Rect ok = overlay->getButtonBounds("OK");
    const stage::Rect cancel = overlay->getButtonBounds("Cancel");
    ASSERT_GT(ok.size.width, 0);
    EXPECT_GT(ok.getMinX(), cancel.getMaxX());
    EXPECT_EQ(overlay->getButtonBounds("").size.width, 0);
    // 768 is the middle of the design width, and 120 units beyond the button's edge is still on
    // the panel.
    EXPECT_GT(harness.pixelAt(stage::Vec2(768, ok.getMaxY() + 120)).r, 230);

    // Touches go to the alert only; a tap beside the buttons changes nothing.
    harness.tap(stage::Vec2(768, 1900));
    EXPECT_TRUE(answers.empty());
    harness.tap(centreOf(ok));
    EXPECT_EQ(answers, (javatest::Dismissals{{id, NativeAlertQueue::BUTTON_POSITIVE}}));
    EXPECT_EQ(sceneTouches, 0);

    // The answer is recorded by the tap itself, while the overlay is checked after one more step,
    // when it has left the scene.
    harness.step(1);
    EXPECT_EQ(overlay->getShownAlertId(), "");
    EXPECT_EQ(overlay->getParent(), nullptr);
    // Back to pure white, so no dimming is left behind.
    EXPECT_EQ(harness.pixelAt(stage::Vec2(40, 40)).r, 255);
    harness.tap(stage::Vec2(768, 1024));
    // This tap lands in the middle of the screen, where the alert was, and now reaches the scene.
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(AlertOverlayTest, FollowsSceneChangesAndShowsAlertsInTurn) {
    // The labels come in the order negative, positive, neutral. Both alerts are queued at once,
    // but the second has to wait for the first to be answered.
    const std::string first = NativeAlertQueue::getInstance()->show("Rate", "Like it?", "No", "Yes", "Later");
    const std::string second = NativeAlertQueue::getInstance()->show("Bare", "No buttons at all", "", "", "");
    harness.step(1);
    // Replaces the running scene while an alert is showing; the overlay must move to the new scene
    // and keep the same alert.
    runCountingScene();
    harness.step(1);
    AlertOverlay* overlay = AlertOverlay::getInstance();
    EXPECT_EQ(overlay->getParent(), stage::Director::getInstance()->getRunningScene());
    ASSERT_EQ(overlay->getShownAlertId(), first);

    // The neutral button sits left of the negative one, which completes the row: neutral,
    // negative, positive.
    const stage::Rect later = overlay->getButtonBounds("Later");
    EXPECT_LT(later.getMaxX(), overlay->getButtonBounds("No").getMinX());
    harness.tap(centreOf(overlay->getButtonBounds("No")));
    harness.step(1);
    ASSERT_EQ(overlay->getShownAlertId(), second);
    // Without buttons, any tap closes it.
    harness.tap(stage::Vec2(100, 100));
    EXPECT_EQ(answers, (javatest::Dismissals{{first, NativeAlertQueue::BUTTON_NEGATIVE},
                                             {second, NativeAlertQueue::BUTTON_NEUTRAL}}));
    // Both scenes count into the same field, so neither of them got a touch.
    EXPECT_EQ(sceneTouches, 0);
}

} // namespace
