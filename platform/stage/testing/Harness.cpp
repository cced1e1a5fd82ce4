/*
 * Runs the engine under test without a window: simulated clock, fixed random seed, temporary
 * folders and recorded links and logs. The constructor sets up what lasts for the whole test, and
 * startEngine builds the parts that restartEngine renews. Tests then advance time through step,
 * which the touch helpers also use, so each run sees the same frames.
 */
#include "stage/testing/Harness.h"

#include "stage/base/Random.h"
#include "stage/core/Application.h"
#include "stage/core/Clock.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/Scene.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace stage::testing {

namespace fs = std::filesystem;

namespace {
std::string makeTempFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp writes the final name over the X letters, so it needs a buffer it can change.
    char* made = mkdtemp(pattern.data());
    std::string path = made ? std::string(made) : pattern;
    // Callers append file names directly, so the folder must end in a slash.
    if (path.back() != '/') path += '/';
    return path;
}
} // namespace

Harness::Harness() : Harness(HarnessOptions{}) {}

Harness::Harness(const HarnessOptions& options) : _options(options) {
    // Capture begins before anything else, so the lines logged while the engine starts are kept as
    // well.
    _logs = std::make_unique<LogCapture>(options.echoLog);
    Clock::setSimulated(true);
    Random::seed(12345);
    _writablePath = makeTempFolder("stage-writable-");
    _resourceRoot = options.resourceRoot.empty() ? makeTempFolder("stage-resources-") : options.resourceRoot;
    if (_resourceRoot.back() != '/') _resourceRoot += '/';
    startEngine();
}

// Acts like closing and reopening the app: the folders and their files, the captured logs and the
// opened links stay, and neither the clock nor the random seed is set again.
void Harness::restartEngine() {
    Director::destroyInstance();
    startEngine();
}

// The file paths are set before UserDefault and the Director are created, so that both start with
// the test's folders.
void Harness::startEngine() {
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(_resourceRoot);
    files->setWritablePath(_writablePath);
    UserDefault::destroyInstance();
    UserDefault::getInstance()->setFilePath(_writablePath + "UserDefault.xml");
    Device::clearVibrations();
    Application::setLanguageCodeOverride("en_US.UTF-8");
    // The opener holds a share of the list, so the list lives as long as either side needs it.
    // Links are recorded and reported as opened, but go nowhere.
    std::shared_ptr<OpenedLinks> opened = _opened;
    Application::setURLOpener([opened](const std::string& url) {
        std::lock_guard<std::mutex> lock(opened->mutex);
        opened->urls.push_back(url);
        return true;
    });

    Director* director = Director::getInstance();
    GLView* view = GLView::create(_options.frameSize);
    // A design width of zero or less means no design size was given, and the frame size serves
    // instead.
    Size design = _options.designSize.width > 0 ? _options.designSize : _options.frameSize;
    view->setDesignResolutionSize(design.width, design.height, _options.policy);
    director->setOpenGLView(view);
    director->setAnimationInterval(_options.frameInterval);
}

// The Director goes first, while files and settings can still be reached by whatever it tears
// down. Logs go last, so shutdown lines are still captured.
Harness::~Harness() {
    Director::destroyInstance();
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    Application::setURLOpener(nullptr);
    Application::setLanguageCodeOverride("");
    Device::clearVibrations();
    // The error code form does not throw on a failed removal, which matters inside a destructor.
    std::error_code ignored;
    fs::remove_all(_writablePath, ignored);
    // A resource folder passed in by the test belongs to the test and is kept.
    if (_options.resourceRoot.empty()) fs::remove_all(_resourceRoot, ignored);
    _logs.reset();
}

void Harness::step(int frames) {
    Director* director = Director::getInstance();
    for (int i = 0; i < frames; ++i)
        director->mainLoop(static_cast<float>(_options.frameInterval));
}

void Harness::stepSeconds(double seconds) {
    // Rounds to the nearest frame. 0.3 / 0.1 comes out just below 3 in floating point, and cutting
    // it off would lose a frame.
    step(static_cast<int>(seconds / _options.frameInterval + 0.5));
}

void Harness::runScene(Scene* scene) {
    Director::getInstance()->replaceScene(scene);
    step(1);
}

std::vector<std::string> Harness::openedURLs() const {
    std::lock_guard<std::mutex> lock(_opened->mutex);
    return _opened->urls;
}

// Asked of the Director each time, since restartEngine and subclasses replace the view.
GLView* Harness::view() const {
    return Director::getInstance()->getOpenGLView();
}

void Harness::touchDown(int id, const Vec2& p) {
    view()->injectTouchBegin(id, p);
}
void Harness::touchMove(int id, const Vec2& p) {
    view()->injectTouchMove(id, p);
}
void Harness::touchUp(int id, const Vec2& p) {
    view()->injectTouchEnd(id, p);
}
void Harness::touchCancel(int id, const Vec2& p) {
    view()->injectTouchCancel(id, p);
}

// Press and release fall in separate frames, so the scene is updated between them. Takes two
// frames.
void Harness::tap(const Vec2& point, int id) {
    touchDown(id, point);
    step(1);
    touchUp(id, point);
    step(1);
}

// From (0, 0) to (100, 0) in 4 steps, the moves go to x = 25, 50, 75 and 100, one per frame; with
// press and release that makes 6 frames. With 0 steps there is no move, and the release lands at
// the end point.
void Harness::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    touchDown(id, from);
    step(1);
    for (int i = 1; i <= steps; ++i) {
        touchMove(id, from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)));
        step(1);
    }
    touchUp(id, to);
    step(1);
}

std::string Harness::sourceDir() {
    const char* dir = std::getenv("ORV_SOURCE_DIR");
    return dir ? std::string(dir) : std::string(".");
}

} // namespace stage::testing
