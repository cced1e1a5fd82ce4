/*
 * Starts, steps and tears down the application inside an engine harness that the object owns.
 * Launching creates the application and runs one frame; waiting then steps until the manager holds
 * a running page that may be turned. A restart repeats teardown and launch with the same options.
 * The query methods look the manager up afresh on each call, so a pointer taken before a restart
 * must not be used after it.
 */
#include "BookHarness.h"

#include "Managers/ORVManager.h"
#include "Pages/ORVTextPage.h"
#include "java/NativeAlertQueue.h"
#include "plugins/OneSignal.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/network/HttpClient.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/GLHarness.h"

#include <cstdlib>

namespace orvtest {

std::string demoBookPath() {
#ifdef ORV_BOOK_DIR
    return ORV_BOOK_DIR;
#else
    return "book";
#endif
}

namespace {
stage::testing::HarnessOptions harnessOptions(const BookOptions& options) {
    stage::testing::HarnessOptions h;
    // A device name other than "iphone" gets the 1536x2048 frame.
    h.frameSize = options.device == "iphone" ? stage::Size(750, 1334) : stage::Size(1536, 2048);
    // Both sides must be positive, so a frame with one zero side keeps the device's size.
    if (options.frame.width > 0 && options.frame.height > 0) h.frameSize = options.frame;
    h.resourceRoot = options.resourceRoot.empty() ? demoBookPath() : options.resourceRoot;
    return h;
}
} // namespace

BookHarness::BookHarness(BookOptions options) : _options(std::move(options)) {
    if (_options.gl)
        _harness = std::make_unique<stage::testing::GLHarness>(harnessOptions(_options));
    else
        _harness = std::make_unique<stage::testing::Harness>(harnessOptions(_options));
    stage::Application::setLanguageCodeOverride(_options.language);
    if (_options.open) {
        launch();
        waitForPage();
    }
}

BookHarness::~BookHarness() {
    // The application goes before the harness that runs the engine under it.
    tearDownBook();
    _harness.reset();
}

void BookHarness::tearDownBook() {
    stage::HttpClient::destroyInstance();
    ORVManager::destroyInstance();
    java::NativeAlertQueue::getInstance()->clear();
    plugins::OneSignal::reset();
    _app.reset();
}

ORVManager* BookHarness::manager() const {
    return ORVManager::existingInstance();
}

ORVTextPage* BookHarness::page() const {
    ORVManager* m = manager();
    // Null also when the current page is of a class not derived from ORVTextPage.
    return m ? dynamic_cast<ORVTextPage*>(m->currentPageNode) : nullptr;
}

void BookHarness::launch() {
    _app = std::make_unique<BookApplication>();
    _app->initGLContextAttrs();
    _app->applicationDidFinishLaunching();
    step(1);
}

bool BookHarness::waitForPage(double seconds) {
    // Sixty steps count as one second: the default 30 gives at most 1800 steps.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        stage::Scene* running = stage::Director::getInstance()->getRunningScene();
        ORVManager* m = manager();
        if (m && m->currentPageNode && m->currentPageNode->isRunning() && running &&
            !running->isTransition() && m->canTurnPage)
            return true;
        step(1);
    }
    return false;
}

void BookHarness::restart() {
    tearDownBook();
    _harness->restartEngine();
    stage::Application::setLanguageCodeOverride(_options.language);
    if (_options.open) {
        launch();
        waitForPage();
    }
}

float BookHarness::visibleWidth() const {
    return stage::Director::getInstance()->getVisibleSize().width;
}

void BookHarness::swipe(float fromX, float toX, float y, int frames) {
    _harness->drag(stage::Vec2(fromX, y), stage::Vec2(toX, y), frames);
}

std::string BookHarness::position() const {
    ORVManager* m = manager();
    if (!m || !m->model) return "";
    // For example "alone 3".
    return m->model->getCurrentChapterName() + " " + std::to_string(m->model->getCurrentPage());
}

} // namespace orvtest
