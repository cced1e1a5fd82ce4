/*
 * Runs whole views from scene to pixels, once in a real SDL window and otherwise in the headless
 * harness. The window test starts a private X server, points DISPLAY at it before creating the
 * view, reads a frame back through a screenshot and then feeds SDL events through the poll. The
 * headless tests cover the row order of screenshots, the rebuilding of a program when the
 * renderer's recreated event arrives, and the mapping from design to frame coordinates.
 */
#include "stage/core/Director.h"
#include "stage/core/Event.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/HeadlessGLView.h"
#include "stage/core/WindowGLView.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/testing/GLHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stage;

namespace {
// An X server of our own for the window test, on a display number it picks itself.
class Xvfb {
public:
    // Starts the server in a child process and waits up to ten seconds for the display number it
    // writes to a pipe. On failure the display string stays empty, which the test takes as its
    // reason to skip.
    Xvfb() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            // The write end stays open across exec, so its number can be handed to the server as
            // the place to report to.
            std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached only when exec failed. _exit leaves out the exit handlers and buffered
            // output inherited from the test process.
            _exit(127);
        }
        // With the parent's copy closed, a child that dies closes the pipe: poll wakes and read
        // returns 0 instead of the full ten seconds passing.
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32] = {};
        // One byte is held back so the buffer stays terminated. A reply of 99 and a newline
        // becomes ":99".
        if (_pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0)
            _display = ":" + std::string(buffer, strcspn(buffer, "\n"));
        close(fds[0]);
    }
    ~Xvfb() {
        // A failed fork leaves -1, and kill with -1 would signal every process it may reach.
        // Waiting afterwards keeps the ended server from remaining a zombie.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};
} // namespace

TEST(WindowView, OpensUnderXvfbDrawsAFrameAndScreenshotsIt) {
    // Declared before the harness and so destroyed after it: the server outlives everything the
    // harness tears down.
    Xvfb server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb is not installed or did not start: no window test";
    // Has to precede the window's creation, since the X connection is opened to the display named
    // here.
    setenv("DISPLAY", server.display().c_str(), 1);
    stage::testing::Harness harness;
    WindowGLView* view = WindowGLView::create("draw test", Size(160, 120));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isHeadless());
    view->setDesignResolutionSize(160, 120, ResolutionPolicy::SHOW_ALL);
    Director::getInstance()->setOpenGLView(view);
    Scene* scene = Scene::create();
    DrawNode* rect = DrawNode::create();
    rect->drawSolidRect(Vec2(0, 0), Vec2(80, 120), Color4F(1, 0, 0, 1));
    scene->addChild(rect);
    harness.runScene(scene);

    // Draw once more without presenting, then read the back buffer.
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    // A buffer swap may leave the back buffer undefined, so the frame already shown by the harness
    // is no reliable source for the screenshot.
    renderer->beginFrame();
    scene->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    const std::string shot = harness.writablePath() + "window.png";
    ASSERT_TRUE(view->saveScreenshot(shot));
    Image image;
    ASSERT_TRUE(image.initWithImageFile(shot));
    EXPECT_EQ(image.getWidth(), 160);
    // The mask drops alpha and compares colour only. x = 20 lies in the red rectangle, which ends
    // at 80, and x = 140 lies beyond it.
    EXPECT_EQ(image.getPixel(20, 60) & 0xffffff00u, 0xff000000u);
    EXPECT_EQ(image.getPixel(140, 60) & 0xffffff00u, 0x00000000u);
    // The left button is one finger; Escape is the back key.
    KeyCode released = KeyCode::KEY_NONE;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode code, Event*) { released = code; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    SDL_PushEvent(&e);
    view->pollEvents();
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
    // SDL copies pushed events, so the struct can be reused. The button and position stay those of
    // the press.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYUP;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    // One poll handles both events: the release ends the touch, and the key reaches the listener
    // through the dispatcher.
    view->pollEvents();
    EXPECT_EQ(view->getActiveTouchCount(), 0u);
    EXPECT_EQ(released, KeyCode::KEY_BACK);
    EXPECT_FALSE(view->windowShouldClose());
    // The listener writes to a local variable, so it must be gone before the test returns.
    director->getEventDispatcher()->removeEventListener(keys);
    unsetenv("DISPLAY");
}

TEST(HeadlessView, ScreenshotIsThePngOfTheFrame) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(64, 32);
    stage::testing::GLHarness harness(options);
    ASSERT_TRUE(harness.hasGL());
    Scene* scene = Scene::create();
    DrawNode* rect = DrawNode::create();
    // Scene y runs up while image rows run down: y 16 to 32 of a 32 pixel high frame becomes rows
    // 0 to 15.
    rect->drawSolidRect(Vec2(0, 16), Vec2(64, 32), Color4F(0, 1, 0, 1));
    scene->addChild(rect);
    harness.runScene(scene);
    const std::string shot = harness.writablePath() + "frame.png";
    ASSERT_TRUE(harness.saveScreenshot(shot));
    Image image;
    ASSERT_TRUE(image.initWithImageFile(shot));
    EXPECT_EQ(image.getPixel(10, 5), 0x00ff00ffu);  // top half green (rows from the top)
    EXPECT_EQ(image.getPixel(10, 25), 0x000000ffu); // bottom half black
}

TEST(HeadlessView, RendererRecreatedEventReachesItsListenerWhoRebuildsItsProgram) {
    stage::testing::GLHarness harness;
    ASSERT_TRUE(harness.hasGL());
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    ASSERT_NE(program, nullptr);
    // The listener uses a raw pointer, so the test holds its own reference until the listener has
    // been removed.
    program->retain();
    bool rebuilt = false;
    auto* listener = EventListenerCustom::create(Renderer::EVENT_RENDERER_RECREATED, [&](EventCustom*) {
        program->reset();
        // The sources can still be read from the program after the reset, so it is rebuilt from
        // itself.
        rebuilt = program->initWithSource(program->getVertexSource(), program->getFragmentSource()) &&
                  program->link();
        // Linking assigns the uniform locations, so this has to follow it.
        program->updateUniforms();
    });
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, -1);
    Renderer::notifyContextRecreated();
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(program->isLinked());
    dispatcher->removeEventListener(listener);
    program->release();
}

TEST(HeadlessView, DesignResolutionPolicyMapsToTheViewport) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(200, 100);
    options.designSize = Size(50, 50);
    options.policy = ResolutionPolicy::SHOW_ALL;
    stage::testing::GLHarness harness(options);
    ASSERT_TRUE(harness.hasGL());
    Scene* scene = Scene::create();
    DrawNode* all = DrawNode::create();
    all->drawSolidRect(Vec2(0, 0), Vec2(50, 50), Color4F(0, 0, 1, 1));
    all->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 0, 0, 1));
    scene->addChild(all);
    harness.runScene(scene);
    // Scale 2, bars of 50 pixels on each side.
    EXPECT_EQ(harness.pixel(49, 50), Color4B(0, 0, 0, 255));
    // Design (x, y) lands at frame (50 + 2x, 2y). The red square covers x 50 to 70 and y 0 to 20,
    // which puts (71, 21) just past its corner.
    EXPECT_EQ(harness.pixel(51, 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(harness.pixel(71, 21), Color4B(0, 0, 255, 255));
    EXPECT_EQ(harness.pixel(149, 99), Color4B(0, 0, 255, 255));
    EXPECT_EQ(harness.pixel(151, 50), Color4B(0, 0, 0, 255));
    // Takes design coordinates: (5, 5) is frame pixel (60, 10).
    EXPECT_EQ(harness.pixelAt(Vec2(5, 5)), Color4B(255, 0, 0, 255));
}
