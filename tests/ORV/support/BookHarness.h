#pragma once
// Runs the book headless on the demo book: the application's launch (search paths, design
// resolution, the intro), the page manager, turns and restarts, on the simulated clock.

#include "BookApplication.h"
#include "stage/testing/Harness.h"

#include <memory>
#include <string>

class ORVManager;
class ORVTextPage;

namespace orvtest {

// The generated demo book.
std::string demoBookPath();

struct BookOptions {
    std::string device = "ipad"; // the frame shape: 1536x2048 or 750x1334
    std::string language = "en_US.UTF-8";
    // Go through the intro and wait for the first page.
    bool open = true;
    // Draw for real on the headless GL view (restarts fall back to the logic-only view).
    bool gl = false;
    // The frame in pixels; empty: the device's own. A smaller frame of the same shape draws faster.
    stage::Size frame{0, 0};
    // The book's folder; empty: the generated demo book.
    std::string resourceRoot = "";
};

class BookHarness {
public:
    explicit BookHarness(BookOptions options = {});
    ~BookHarness();

    stage::testing::Harness& harness() { return *_harness; }
    stage::testing::LogCapture& logs() { return _harness->logs(); }
    ORVManager* manager() const;
    ORVTextPage* page() const;

    // The application's launch: search paths, resolution, the intro scene.
    void launch();
    // Steps until a page has entered and no transition runs (false after `seconds`).
    bool waitForPage(double seconds = 30);
    // A second start of the program on the same stored settings.
    void restart();

    void step(int frames = 1) { _harness->step(frames); }
    void swipe(float fromX, float toX, float y = 1000, int frames = 6);
    void swipeLeft() { swipe(visibleWidth() * 0.9f, visibleWidth() * 0.1f); }
    void swipeRight() { swipe(visibleWidth() * 0.1f, visibleWidth() * 0.9f); }
    float visibleWidth() const;
    // Chapter name and page of the model.
    std::string position() const;

private:
    void tearDownBook();

    BookOptions _options;
    std::unique_ptr<stage::testing::Harness> _harness;
    std::unique_ptr<BookApplication> _app;
};

} // namespace orvtest
