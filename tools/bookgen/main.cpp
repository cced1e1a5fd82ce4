// bookgen: builds the demo book's resource root from the sources in book/.
//
//   bookgen --source <book dir> --output <dir> [--resources <dir>]... [--font <ttf>] [--jobs N]
//           [--stamp <file>] [--verbose]

#include "BookGenerator.h"
#include "BookPlan.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Exits with 2 for a bad command line, 1 when the plan cannot be read or generation fails, and 0
// on success. Messages go to stderr.
int main(int argc, char** argv) {
    bookgen::BookGenerator::Options options;
    options.fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and advances i, so the loop does not read
        // the value as an option. If nothing follows, it ends the program on the spot.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bookgen: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--source")
            options.sourceDir = value();
        else if (arg == "--output")
            options.outputDir = value();
        else if (arg == "--resources")
            options.resourceDirs.push_back(value());
        else if (arg == "--font")
            options.fontPath = value();
        else if (arg == "--jobs")
            options.threads = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
        else if (arg == "--stamp")
            stamp = value();
        else if (arg == "--verbose")
            options.verbose = true;
        else {
            std::fprintf(stderr, "bookgen: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.sourceDir.empty() || options.outputDir.empty()) {
        std::fprintf(stderr, "usage: bookgen --source <book dir> --output <dir> [--resources <dir>]... "
                             "[--font <ttf>] [--jobs N] "
                             "[--stamp <file>] [--verbose]\n");
        return 2;
    }
    std::error_code ec;
    // On Linux this link names the running executable. With the error_code overload a failure does
    // not throw and leaves toolPath empty.
    options.toolPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();

    bookgen::BookPlan plan;
    // The plan has to be complete before generation starts; its collected errors are all printed,
    // not just the first.
    if (!plan.read(options.sourceDir, options.resourceDirs)) {
        for (const std::string& e : plan.errors())
            std::fprintf(stderr, "bookgen: %s\n", e.c_str());
        return 1;
    }
    std::vector<std::string> errors;
    if (!bookgen::BookGenerator::run(options, plan, errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "bookgen: %s\n", e.c_str());
        return 1;
    }
    // Written last, so a failed run neither creates the stamp nor touches one from an earlier run.
    // The temporary stream closes the file at the end of the statement.
    if (!stamp.empty()) std::ofstream(stamp, std::ios::trunc) << "done\n";
    return 0;
}
