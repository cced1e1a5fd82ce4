#pragma once
// Builds the book's resource root: copies the sources, runs the generation jobs on worker threads, skips
// files whose recipe has not changed since the last run and removes files the book no longer holds.

#include "BookPlan.h"

#include <string>
#include <vector>

namespace bookgen {

class BookGenerator {
public:
    // Name of the file in the output root that remembers what the last run wrote.
    static constexpr const char* stateName = ".bookgen-state";

    struct Options {
        std::string sourceDir;
        std::vector<std::string> resourceDirs; // copied into the root beside the book's sources
        std::string outputDir;
        std::string fontPath;
        std::string toolPath; // the generator's own binary: a new build invalidates every generated file
        unsigned threads = 0; // 0: one per core
        bool verbose = false;
    };

    // True when every file was copied or made; `errors` lists what failed.
    static bool run(const Options& options, const BookPlan& plan, std::vector<std::string>& errors);
};

} // namespace bookgen
