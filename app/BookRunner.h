#pragma once
// Runs the book: makes the view (a window, or headless), points the file utilities at the book
// and the writable folder, calls the start hook and drives the frame loop until told to stop.

#include "stage/base/Geometry.h"

#include <string>

struct BookRunOptions {
    std::string device = "ipad"; // "ipad" (tablet shape) or "iphone" (phone shape)
    stage::Size frameSize{0, 0}; // 0: the device's default shape
    std::string resources;       // the book's folder; empty: the built demo book
    std::string writable;        // empty: the platform default
    bool headless = false;
    double seconds = 0;        // 0: no time limit
    long frames = 0;           // 0: no frame limit
    std::string screenshotDir; // a PNG whenever a page has entered, and at exit
    std::string touchScript;
    std::string tour;         // a folder of tour files: the book tour as the touch script
    std::string contactSheet; // a PNG of every page's entry picture, written at exit
    std::string siteRoot;
    std::string pushFile;
    std::string answerAlerts; // "positive", "negative" or empty
};

class BookRunner {
public:
    explicit BookRunner(BookRunOptions options);
    // The exit status: 0 after a normal end, 3 when the touch script's pages did not come.
    // Headless, a touch script without --seconds ends the run a second after its last line.
    int run();
    // Parses the command line; false with a message on a bad argument.
    static bool parseArguments(int argc, char** argv, BookRunOptions& options, std::string& message);
    static std::string usage();

private:
    BookRunOptions _options;
};
