/*
 * Brings the output folder in line with a plan: copies what differs, makes what is new or changed,
 * deletes what dropped out and notes the result for the next run. The state maps relative paths to
 * recipe hashes; the old map decides what can be skipped, the new one what may stay. Copies and
 * folders are finished before the worker threads start, and the state is written after they have
 * joined.
 */
#include "BookGenerator.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace bookgen {

namespace {

// Passing an earlier result as `h` carries that hash on; run starts each recipe from the hash of
// the tool and the font this way, so a change in either reaches every recipe.
uint64_t fnv1a64(const std::string& s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// "<hash> <path>" per line; a path may hold spaces.
std::map<std::string, std::string> readState(const fs::path& file) {
    // The first space ends the hash: "12ab my art/a.png" gives the key "my art/a.png" and the
    // value "12ab". A missing file gives an empty map, so every job runs.
    std::map<std::string, std::string> state;
    std::istringstream in(readFile(file));
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        if (space != std::string::npos) state[line.substr(space + 1)] = line.substr(0, space);
    }
    return state;
}

} // namespace

bool BookGenerator::run(const Options& options, const BookPlan& plan, std::vector<std::string>& errors) {
    // Without the font every text image would come out blank and, once in the state, stay blank.
    if (!TextRenderer(options.fontPath).ok()) {
        errors.push_back(options.fontPath + ": the font cannot be read");
        return false;
    }
    const fs::path out(options.outputDir);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        errors.push_back(options.outputDir + ": " + ec.message());
        return false;
    }
    const auto previous = readState(out / stateName);
    std::map<std::string, std::string> next;

    // Sources are copied when their bytes differ, so an unchanged file keeps its time stamp.
    for (const BookPlan::Copy& copy : plan.copies()) {
        const std::string bytes = readFile(copy.from);
        const fs::path target = out / copy.path;
        // "copy" only marks the path as still wanted. It never equals a 16-digit hash, so a path
        // that turns from copied to generated is made.
        next[copy.path] = "copy";
        if (fs::exists(target, ec) && readFile(target) == bytes) continue;
        fs::create_directories(target.parent_path(), ec);
        std::ofstream o(target, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!o) errors.push_back(target.string() + ": cannot write");
    }

    // A new generator binary or another font (a package update) makes every file again.
    const uint64_t toolHash = fnv1a64(readFile(options.toolPath) + "|" + readFile(options.fontPath));
    std::vector<const Job*> todo;
    for (const Job& job : plan.jobs()) {
        const std::string hash = hex(fnv1a64(job.recipe, toolHash));
        next[job.path] = hash;
        auto it = previous.find(job.path);
        // The file must also still exist: one deleted by hand is made again although its hash
        // matches.
        if (it != previous.end() && it->second == hash && fs::exists(out / job.path, ec)) continue;
        todo.push_back(&job);
    }

    // Files of the last run that this one does not make again.
    for (const auto& [rel, hash] : previous)
        if (!next.count(rel)) fs::remove(out / rel, ec);

    std::set<fs::path> dirs;
    for (const Job* job : todo)
        dirs.insert((out / job->path).parent_path());
    for (const fs::path& d : dirs)
        fs::create_directories(d, ec);

    std::atomic<size_t> cursor{0};
    std::mutex errorLock;
    auto worker = [&] {
        TextRenderer text(options.fontPath);
        Artist artist(text);
        // fetch_add hands each index to exactly one worker. Each worker has its own renderer and
        // artist, so the lock is needed only for the error list and the printing.
        for (size_t i; (i = cursor.fetch_add(1)) < todo.size();) {
            const Job& job = *todo[i];
            std::string error;
            const std::string full = (out / job.path).string();
            if (!job.make(full, artist, error)) {
                std::lock_guard<std::mutex> lock(errorLock);
                errors.push_back(job.path + ": " + (error.empty() ? "could not be written" : error));
            } else if (options.verbose) {
                std::lock_guard<std::mutex> lock(errorLock);
                std::printf("bookgen: made %s\n", job.path.c_str());
            }
        }
    };
    // hardware_concurrency may return 0, hence the floor of one. With 16 cores and 3 jobs 3
    // threads start; with no jobs one starts and ends at once.
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, todo.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();

    // A failed file is left out of the state so that the next run tries it again.
    std::set<std::string> failed;
    for (const std::string& e : errors)
        failed.insert(e.substr(0, e.find(':')));
    std::ostringstream state;
    for (const auto& [rel, hash] : next)
        if (!failed.count(rel)) state << hash << ' ' << rel << '\n';
    const fs::path stateFile = out / stateName;
    // Written beside the old state and then renamed over it, so a run stopped during the write
    // leaves the old state whole.
    const fs::path temp = out / (std::string(stateName) + ".tmp");
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        o << state.str();
    }
    fs::rename(temp, stateFile, ec);

    std::printf("bookgen: %zu files copied, %zu generated (%zu unchanged) into %s\n", plan.copies().size(),
                todo.size(), plan.jobs().size() - todo.size(), options.outputDir.c_str());
    return errors.empty();
}

} // namespace bookgen
