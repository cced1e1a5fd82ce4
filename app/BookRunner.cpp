#include "BookRunner.h"

#include "BookApplication.h"
#include "Managers/ORVManager.h"
#include "Native/ORVHostServices.h"
#include "TouchScript.h"
#include "Utils/ORVConfig.h"
#include "stage/base/Log.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/HeadlessGLView.h"
#include "stage/core/WindowGLView.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioDeviceSink.h"
#include "stage/media/AudioMixer.h"
#include "stage/network/HttpClient.h"
#include "stage/nodes/Scene.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace stage;

namespace {
#ifdef ORV_BOOK_DIR
constexpr const char* DEFAULT_BOOK_DIR = ORV_BOOK_DIR;
#else
constexpr const char* DEFAULT_BOOK_DIR = "book";
#endif

bool parseSize(const std::string& text, Size& size) {
    float w = 0, h = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%f%c%f", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16)
        return false;
    size = Size(w, h);
    return true;
}

// Writes a PNG each time a new page has entered the screen (no transition running).
class PageScreenshots {
public:
    explicit PageScreenshots(std::string folder) : _folder(std::move(folder)) {}

    void afterFrame(GLView* view, bool atExit) {
        if (_folder.empty()) return;
        ORVManager* manager = ORVManager::existingInstance();
        Scene* running = Director::getInstance()->getRunningScene();
        Node* page = manager ? manager->currentPageNode : nullptr;
        const bool entered =
            page && page != _lastPage && page->isRunning() && running && !running->isTransition();
        if (!entered && !atExit) return;
        if (entered) _lastPage = page;
        std::string name = atExit ? "exit" : "page";
        if (manager && manager->model)
            name += "-" + manager->model->getCurrentChapterName() + "-p" +
                    std::to_string(manager->model->getCurrentPage());
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04d-", ++_count);
        const std::string path = _folder + "/" + prefix + name + ".png";
        bool saved = false;
        if (auto* headless = dynamic_cast<HeadlessGLView*>(view))
            saved = headless->saveScreenshot(path);
        else if (auto* window = dynamic_cast<WindowGLView*>(view))
            saved = window->saveScreenshot(path);
        if (!saved) log("orv-book: could not write the screenshot %s", path.c_str());
    }

private:
    std::string _folder;
    Node* _lastPage = nullptr;
    int _count = 0;
};
} // namespace

BookRunner::BookRunner(BookRunOptions options) : _options(std::move(options)) {}

std::string BookRunner::usage() {
    return "usage: orv-book [--device ipad|iphone] [--frame WxH] [--resources DIR] [--writable DIR]\n"
           "                [--headless] [--seconds S] [--frames N] [--screenshot DIR]\n"
           "                [--touch-script FILE] [--site-root URL] [--push FILE]\n"
           "                [--answer-alerts positive|negative]\n";
}

bool BookRunner::parseArguments(int argc, char** argv, BookRunOptions& options, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                message = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            message = "help";
            return false;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--device") {
            if (!value(v)) return false;
            if (v != "ipad" && v != "iphone") {
                message = "--device takes ipad or iphone";
                return false;
            }
            options.device = v;
        } else if (arg == "--frame") {
            if (!value(v)) return false;
            if (!parseSize(v, options.frameSize)) {
                message = "--frame takes WIDTHxHEIGHT";
                return false;
            }
        } else if (arg == "--resources") {
            if (!value(options.resources)) return false;
        } else if (arg == "--writable") {
            if (!value(options.writable)) return false;
        } else if (arg == "--seconds") {
            if (!value(v)) return false;
            options.seconds = std::atof(v.c_str());
            if (options.seconds <= 0) {
                message = "--seconds takes a positive number";
                return false;
            }
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            options.frames = std::atol(v.c_str());
            if (options.frames <= 0) {
                message = "--frames takes a positive number";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotDir)) return false;
        } else if (arg == "--touch-script") {
            if (!value(options.touchScript)) return false;
        } else if (arg == "--site-root") {
            if (!value(options.siteRoot)) return false;
        } else if (arg == "--push") {
            if (!value(options.pushFile)) return false;
        } else if (arg == "--answer-alerts") {
            if (!value(v)) return false;
            if (v != "positive" && v != "negative") {
                message = "--answer-alerts takes positive or negative";
                return false;
            }
            options.answerAlerts = v;
        } else {
            message = "unknown argument " + arg;
            return false;
        }
    }
    return true;
}

int BookRunner::run() {
    TouchScript script;
    if (!_options.touchScript.empty()) {
        std::string error;
        if (!script.load(_options.touchScript, error)) {
            std::fprintf(stderr, "orv-book: %s\n", error.c_str());
            return 2;
        }
    }
    if (!_options.screenshotDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(_options.screenshotDir, ignored);
    }

    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(_options.resources.empty() ? DEFAULT_BOOK_DIR : _options.resources);
    if (!_options.writable.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(_options.writable, ignored);
        files->setWritablePath(_options.writable);
    }
    if (!_options.siteRoot.empty()) ORVConfig::setOverride("siteRoot", _options.siteRoot);

    Size frame = _options.frameSize;
    if (frame.width <= 0) {
        const bool phone = _options.device == "iphone";
        frame = _options.headless ? (phone ? Size(750, 1334) : Size(1536, 2048))
                                  : (phone ? Size(375, 667) : Size(768, 1024));
    }

    orv_app_init(nullptr);
    Application* app = Application::getInstance();
    app->initGLContextAttrs();

    GLView* view = nullptr;
    if (!_options.headless) {
        view = WindowGLView::create("orv-book", frame);
        if (!view) log("orv-book: no window could be opened; running headless");
    }
    if (!view) {
        _options.headless = true;
        view = HeadlessGLView::create(frame);
    }
    if (!view) {
        log("orv-book: no GL context; running without drawing");
        view = GLView::create(frame);
    }
    // Headless runs follow the simulated clock, so a run is the same every time, and mix into
    // the silent sink; a window run plays through the sound device when there is one.
    Clock::setSimulated(_options.headless);
    if (!_options.headless && !AudioMixer::shared().setSink(std::make_unique<AudioDeviceSink>()))
        log("orv-book: no sound device; the book plays silently");

    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    ORVHostServices::install(_options.headless, _options.answerAlerts);
    if (!app->applicationDidFinishLaunching()) return 1;
    if (!_options.pushFile.empty()) ORVHostServices::deliverPushFile(_options.pushFile);

    PageScreenshots screenshots(_options.screenshotDir);
    const double start = Clock::nowSeconds();
    const double frameInterval = director->getAnimationInterval();
    auto nextFrame = std::chrono::steady_clock::now();
    long frameCount = 0;
    while (!director->isEnding() && !view->windowShouldClose()) {
        view->pollEvents();
        const double elapsed = Clock::nowSeconds() - start;
        for (const ScriptedTouch& touch : script.due(elapsed)) {
            switch (touch.phase) {
            case ScriptedTouch::Phase::Down:
                view->injectTouchBegin(1, touch.point);
                break;
            case ScriptedTouch::Phase::Move:
                view->injectTouchMove(1, touch.point);
                break;
            case ScriptedTouch::Phase::Up:
                view->injectTouchEnd(1, touch.point);
                break;
            }
        }
        ORVHostServices::pump();
        director->mainLoop();
        screenshots.afterFrame(view, false);
        ++frameCount;
        if (_options.frames > 0 && frameCount >= _options.frames) break;
        if (_options.seconds > 0 && Clock::nowSeconds() - start >= _options.seconds) break;
        if (!_options.headless) {
            nextFrame += std::chrono::microseconds(static_cast<long>(frameInterval * 1e6));
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }
    screenshots.afterFrame(view, true);
    log("orv-book: ended after %ld frames", frameCount);
    // Downloads still running are cancelled before the process goes.
    HttpClient::destroyInstance();
    return 0;
}
