// scene-check [--engine-only] [--root DIR]... [--classes FILE]... [--sources DIR]... PATH...
// Checks each scene file, or every ".csb" file under each folder, and prints one line per
// problem. Referenced files are looked up under the roots (each folder checked is a root of its
// own files). --engine-only takes every class that is not the engine's for the book's. Exits 0 when nothing
// is wrong, 1 when something is, 2 on bad arguments.

#include "stage/loader/SceneCheck.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    stage::SceneCheck check;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--root" && hasValue) {
            check.addResourceRoot(argv[++i]);
        } else if (arg == "--classes" && hasValue) {
            const std::string file = argv[++i];
            if (!check.readClassList(file)) {
                std::fprintf(stderr, "scene-check: cannot read %s\n", file.c_str());
                return 2;
            }
        } else if (arg == "--engine-only") {
            check.setEngineClassesOnly(true);
        } else if (arg == "--sources" && hasValue) {
            check.addClassesRegisteredIn(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: scene-check [--engine-only] [--root DIR]... [--classes FILE]... "
                                 "[--sources DIR]... PATH...\n");
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "scene-check: nothing to check\n");
        return 2;
    }
    std::size_t files = 0, problems = 0;
    for (const std::string& path : paths) {
        std::error_code ec;
        std::vector<stage::SceneCheck::Issue> issues;
        if (std::filesystem::is_directory(path, ec)) {
            stage::SceneCheck local = check;
            local.addResourceRoot(path);
            std::size_t count = 0;
            issues = local.checkFolder(path, &count);
            files += count;
            // A folder that holds no scene file means the check looks in the wrong place.
            if (count == 0) issues.push_back({path, "", "no scene file (.csb) in the folder"});
        } else {
            issues = check.checkFile(path);
            ++files;
        }
        for (const auto& issue : issues)
            std::printf("%s\n", issue.toString().c_str());
        problems += issues.size();
    }
    std::printf("scene-check: %zu files checked, %zu problems\n", files, problems);
    return problems == 0 ? 0 : 1;
}
