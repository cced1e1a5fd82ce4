/*
 * Runs the book as a command-line program: arguments become options, and run() takes them through
 * set-up, the frame loop and shutdown. The script is read first, then file paths and overrides are
 * fixed, and the view, clock and sound are in place before the application launches. Each frame
 * feeds the due script events to the view or the device, advances the director once and then takes
 * pictures. Script and pictures both learn from the manager which page is showing.
 */
#include "BookRunner.h"

#include "BookApplication.h"
#include "ContactSheet.h"
#include "Managers/ORVManager.h"
#include "Native/ORVHostServices.h"
#include "TouchScript.h"
#include "Tour.h"
#include "Utils/ORVConfig.h"
#include "stage/base/Log.h"
#include "stage/core/Clock.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"
#include "stage/core/HeadlessGLView.h"
#include "stage/core/WindowGLView.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioDeviceSink.h"
#include "stage/media/AudioMixer.h"
#include "stage/network/HttpClient.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace stage;

namespace {
#ifdef ORV_BOOK_DIR
// A build can fix the book's folder by defining ORV_BOOK_DIR; otherwise the fallback is relative
// to the working directory.
constexpr const char* DEFAULT_BOOK_DIR = ORV_BOOK_DIR;
#else
constexpr const char* DEFAULT_BOOK_DIR = "book";
#endif

// "1024x768" reads as a number, one separator character and a number. Both sides must be at least
// 16, and `size` is left untouched on failure.
bool parseSize(const std::string& text, Size& size) {
    float w = 0, h = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%f%c%f", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 16 || h < 16)
        return false;
    size = Size(w, h);
    return true;
}

// Writes a PNG each time a new page has entered the screen (no transition running), and the
// touch script's shots, numbered in one sequence.
class PageScreenshots {
public:
    // The sheet is borrowed and must outlive this object; null means no contact sheet is wanted.
    PageScreenshots(std::string folder, ContactSheet* sheet) : _folder(std::move(folder)), _sheet(sheet) {}

    // The page on screen, for the touch script.
    static ShownPage shown() {
        ShownPage page;
        ORVManager* manager = ORVManager::existingInstance();
        Scene* running = Director::getInstance()->getRunningScene();
        Node* node = manager ? manager->currentPageNode : nullptr;
        // While no page is running, the default ShownPage goes back, and its empty identity tells
        // callers that there is nothing to picture.
        if (!node || !node->isRunning()) return page;
        page.identity = node;
        // During a transition the running scene is the transition itself, so the page counts as
        // settled only once that has gone.
        page.settled = running && !running->isTransition();
        if (manager->model) {
            page.chapter = manager->model->getCurrentChapterName();
            page.page = manager->model->getCurrentPage();
        }
        return page;
    }

    void afterFrame(GLView* view, bool atExit) {
        if (_folder.empty() && !_sheet) return;
        const ShownPage page = shown();
        // The same page stays on screen for many frames; comparing with the last identity gives
        // one picture per arrival.
        const bool entered = page.identity && page.settled && page.identity != _lastPage;
        if (!entered && !atExit) return;
        if (entered) _lastPage = page.identity;
        const std::string where = page.identity ? page.chapter + "-p" + std::to_string(page.page) : "";
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!read(view, pixels, w, h)) return;
        if (entered && _sheet) _sheet->add(pixels, w, h, page.chapter + " " + std::to_string(page.page));
        // The first page picture might be named "0001-page-valdemar-p10.png". At exit the word is
        // "exit", and the page part is dropped when no page is showing.
        write(pixels, w, h, (atExit ? std::string("exit") : "page") + (where.empty() ? "" : "-" + where));
    }

    void shot(GLView* view, const std::string& name, int line) {
        // Script shots go to the folder only, so a contact sheet alone does not make them
        // possible.
        if (_folder.empty()) {
            log("orv-book: touch script line %d: shot %s skipped (no --screenshot folder)", line,
                name.c_str());
            return;
        }
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (read(view, pixels, w, h)) write(pixels, w, h, name);
    }

private:
    // Succeeds only when the buffer holds exactly four bytes per pixel, 4,002,000 for 750 by 1334.
    // A view of neither type leaves the buffer empty and fails the same test. The cast makes the
    // multiplication run in size_t rather than int.
    static bool read(GLView* view, std::vector<uint8_t>& pixels, int& w, int& h) {
        if (auto* headless = dynamic_cast<HeadlessGLView*>(view))
            pixels = headless->readPixels();
        else if (auto* window = dynamic_cast<WindowGLView*>(view))
            pixels = window->readPixels();
        const Size frame = view->getFrameSize();
        w = static_cast<int>(frame.width);
        h = static_cast<int>(frame.height);
        return w > 0 && h > 0 && pixels.size() == static_cast<std::size_t>(w) * h * 4;
    }

    void write(const std::vector<uint8_t>& pixels, int w, int h, const std::string& name) {
        if (_folder.empty()) return;
        char prefix[16];
        // The number rises before the save is tried, so a failed write leaves a gap in the
        // sequence. Sixteen characters hold the dash and any int.
        std::snprintf(prefix, sizeof prefix, "%04d-", ++_count);
        const std::string path = _folder + "/" + prefix + name + ".png";
        if (!Image::savePNG(path, pixels.data(), w, h, false))
            log("orv-book: could not write the screenshot %s", path.c_str());
    }

    std::string _folder;
    ContactSheet* _sheet;
    // Kept only for comparison and not dereferenced, so the page may be gone by then.
    const void* _lastPage = nullptr;
    int _count = 0;
};
} // namespace

BookRunner::BookRunner(BookRunOptions options) : _options(std::move(options)) {}

std::string BookRunner::usage() {
    return "usage: orv-book [--device ipad|iphone] [--frame WxH] [--resources DIR] [--writable DIR]\n"
           "                [--headless] [--seconds S] [--frames N] [--screenshot DIR]\n"
           "                [--touch-script FILE | --tour FOLDER] [--contact-sheet FILE]\n"
           "                [--site-root URL] [--push FILE] [--answer-alerts positive|negative]\n";
}

// False means "do not run": either an error described in `message` or a request for help, marked
// by the text "help". Options parsed before the failure keep their new values.
bool BookRunner::parseArguments(int argc, char** argv, BookRunOptions& options, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the outer loop's index, so the value is not read again as an argument. The next
        // word is taken whatever it looks like, even if it starts with a dash.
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
            // atof gives 0 for text that is not a number, so this test rejects that as well as
            // zero and negative values.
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
        } else if (arg == "--tour") {
            if (!value(options.tour)) return false;
        } else if (arg == "--contact-sheet") {
            if (!value(options.contactSheet)) return false;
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
    // Both options fill the same script, so only one can be given.
    if (!options.touchScript.empty() && !options.tour.empty()) {
        message = "--touch-script and --tour exclude each other";
        return false;
    }
    return true;
}

// Returns 0 for a normal end, 1 when the application fails to launch, 2 when the script or tour
// cannot be prepared and 3 when the script fails during the run.
int BookRunner::run() {
    const std::string bookDir = _options.resources.empty() ? DEFAULT_BOOK_DIR : _options.resources;
    TouchScript script;
    const bool scripted = !_options.touchScript.empty() || !_options.tour.empty();
    // Preparing the script before anything is opened lets a bad one end the run without a window
    // or an application.
    if (scripted) {
        std::string error, text;
        bool ok = false;
        if (!_options.tour.empty()) {
            // The page list depends on the device, for example "Plist/BookModel-ipad.plist". The
            // steps are chained because each needs the previous one's result: pages, then script
            // text, then parsed events.
            const auto pages =
                Tour::pagesOf(bookDir + "/Plist/BookModel-" + _options.device + ".plist", error);
            ok = !pages.empty() && Tour::assemble(pages, _options.tour, text, error) &&
                 script.parse(text, error);
        } else {
            ok = script.load(_options.touchScript, error);
        }
        if (!ok) {
            std::fprintf(stderr, "orv-book: %s\n", error.c_str());
            return 2;
        }
    }
    if (!_options.screenshotDir.empty()) {
        // The error is not reported here; if the folder is unusable, each failed screenshot write
        // logs its own message.
        std::error_code ignored;
        std::filesystem::create_directories(_options.screenshotDir, ignored);
    }

    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(bookDir);
    if (!_options.writable.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(_options.writable, ignored);
        files->setWritablePath(_options.writable);
    }
    if (!_options.siteRoot.empty()) ORVConfig::setOverride("siteRoot", _options.siteRoot);

    Size frame = _options.frameSize;
    // Sizes from the command line are at least 16, so a width of 0 or less means none was given.
    // The headless defaults are twice the window's on each side: 375 by 667 becomes 750 by 1334.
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
        // Recording the fallback in the options makes the clock, sound, host services, stop rule
        // and frame pacing below all treat the run as headless.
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
    // The view is attached before launching, so the application finds it in place when it starts.
    director->setOpenGLView(view);
    ORVHostServices::install(_options.headless, _options.answerAlerts);
    if (!app->applicationDidFinishLaunching()) return 1;
    if (!_options.pushFile.empty()) ORVHostServices::deliverPushFile(_options.pushFile);

    ContactSheet sheet;
    PageScreenshots screenshots(_options.screenshotDir, _options.contactSheet.empty() ? nullptr : &sheet);
    // Taken after the launch, so loading time counts neither towards the time limit nor in the
    // script's elapsed time.
    const double start = Clock::nowSeconds();
    const double frameInterval = director->getAnimationInterval();
    auto nextFrame = std::chrono::steady_clock::now();
    long frameCount = 0;
    int status = 0;
    std::vector<ScriptEvent> shots;
    while (!director->isEnding() && !view->windowShouldClose()) {
        view->pollEvents();
        const double elapsed = Clock::nowSeconds() - start;
        shots.clear();
        if (scripted && !script.failed()) {
            // The script receives the page and visible area as the previous frame left them,
            // because the director has not yet advanced.
            for (const ScriptEvent& event :
                 script.advance(elapsed, PageScreenshots::shown(), director->getVisibleOrigin(),
                                director->getVisibleSize())) {
                switch (event.kind) {
                case ScriptEvent::Kind::Down:
                    // One touch identifier serves the whole script, so it plays as a single
                    // finger.
                    view->injectTouchBegin(1, event.point);
                    break;
                case ScriptEvent::Kind::Move:
                    view->injectTouchMove(1, event.point);
                    break;
                case ScriptEvent::Kind::Up:
                    view->injectTouchEnd(1, event.point);
                    break;
                case ScriptEvent::Kind::Tilt:
                    Device::setTilt(event.point);
                    break;
                case ScriptEvent::Kind::Shot:
                    // Shots wait until the frame has been drawn, so the picture includes the
                    // effect of touches injected in this same pass.
                    shots.push_back(event);
                    break;
                }
            }
            for (const std::string& note : script.takeNotes())
                log("orv-book: %s", note.c_str());
            if (script.failed()) {
                log("orv-book: %s", script.failure().c_str());
                status = 3;
                // Leaves before this frame is drawn; the exit picture and the clean-up below still
                // happen.
                break;
            }
        }
        ORVHostServices::pump();
        director->mainLoop();
        // Runs before the script's shots, so a page that has just arrived gets the lower number
        // when both fall on one frame.
        screenshots.afterFrame(view, false);
        for (const ScriptEvent& shot : shots)
            screenshots.shot(view, shot.name, shot.line);
        ++frameCount;
        if (_options.frames > 0 && frameCount >= _options.frames) break;
        if (_options.seconds > 0 && Clock::nowSeconds() - start >= _options.seconds) break;
        // Only a headless run without limits ends by itself with its script. The extra second lets
        // the last event play out: with that event at 12.5, the run stops at 13.5. A window stays
        // open until it is closed or the director ends.
        if (scripted && _options.headless && _options.seconds <= 0 && _options.frames <= 0 &&
            script.finished() && Clock::nowSeconds() - start >= script.lastEventTime() + 1.0)
            break;
        if (!_options.headless) {
            // Adding to the previous target rather than to the current time keeps small sleep
            // errors from building up. At 1/60 second the step is 16666 microseconds. Headless
            // frames skip this and run as fast as they can.
            nextFrame += std::chrono::microseconds(static_cast<long>(frameInterval * 1e6));
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }
    // This last picture is taken even if the page has not changed, and before the sheet is saved,
    // so a page that settled only now is still included.
    screenshots.afterFrame(view, true);
    if (!_options.contactSheet.empty() && !sheet.save(_options.contactSheet))
        log("orv-book: could not write the contact sheet %s", _options.contactSheet.c_str());
    log("orv-book: ended after %ld frames", frameCount);
    // Downloads still running are cancelled before the process goes.
    HttpClient::destroyInstance();
    return status;
}
