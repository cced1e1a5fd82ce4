#include "Utils/ORVFileUtils.h"

#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/io/FileUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct WriteJob {
    std::unique_ptr<std::string> data;
    std::unique_ptr<std::string> path;
    std::unique_ptr<std::string> key;
    std::unique_ptr<ORVFileUtils::WriteToFileListener> listener;
    std::uint64_t session = 0;
    bool ok = false;
};

// Finished writes wait here until the main thread collects them. Workers touch nothing of the
// engine: the director (and its scheduler) may be gone by the time a write ends.
struct Outbox {
    std::mutex mutex;
    std::vector<std::unique_ptr<WriteJob>> finished;
    int running = 0;
    // Bumped when the director that collected finished writes was replaced: writes started under
    // the old one are dropped without calling their listeners.
    std::uint64_t session = 0;
    bool pumpRegistered = false;
};

Outbox& outbox() {
    static Outbox box;
    return box;
}

void collectFinished(stage::Scheduler* scheduler) {
    Outbox& box = outbox();
    std::vector<std::unique_ptr<WriteJob>> jobs;
    std::uint64_t session = 0;
    {
        std::lock_guard<std::mutex> lock(box.mutex);
        jobs.swap(box.finished);
        session = box.session;
        if (box.running == 0 && jobs.empty()) {
            scheduler->unscheduleUpdate(&box);
            box.pumpRegistered = false;
        }
    }
    for (const std::unique_ptr<WriteJob>& job : jobs)
        if (job->session == session && job->listener) job->listener->onWriteFinished(*job->key, job->ok);
}

// Runs collectFinished every frame while writes are under way.
void ensureCollector() {
    Outbox& box = outbox();
    stage::Scheduler* scheduler = stage::Director::getInstance()->getScheduler();
    std::lock_guard<std::mutex> lock(box.mutex);
    if (scheduler->isUpdateScheduled(&box)) return;
    if (box.pumpRegistered) ++box.session;
    scheduler->scheduleUpdate(&box, stage::Scheduler::PRIORITY_SYSTEM, false,
                              [scheduler](float) { collectFinished(scheduler); });
    box.pumpRegistered = true;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a unique temporary file beside the target and renames it over the target only when every
// byte was written and the file closed, so a failed write never replaces a good file.
bool writeReplacing(const std::string& data, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        stage::log("can not create file %s", path.c_str());
        return false;
    }
    // Named as every write's temporary file, so a start after a kill removes what is left.
    std::string temporary = folder + "." + name + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        stage::log("can not create file %s", path.c_str());
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace

int ORVFileUtils::writeToFileAsync(std::string* data, std::string* path, std::string* key,
                                   WriteToFileListener* listener) {
    auto job = std::make_unique<WriteJob>();
    job->data.reset(data ? data : new std::string());
    job->path.reset(path ? path : new std::string());
    job->key.reset(key ? key : new std::string());
    job->listener.reset(listener);

    ensureCollector();
    Outbox& box = outbox();
    {
        std::lock_guard<std::mutex> lock(box.mutex);
        job->session = box.session;
        ++box.running;
    }
    WriteJob* raw = job.release();
    try {
        std::thread(&ORVFileUtils::writeToFileThread, static_cast<void*>(raw)).detach();
    } catch (const std::system_error& error) {
        delete raw;
        std::lock_guard<std::mutex> lock(box.mutex);
        --box.running;
        return error.code().value() ? error.code().value() : EAGAIN;
    }
    return 0;
}

void ORVFileUtils::writeToFileThread(void* jobPointer) {
    std::unique_ptr<WriteJob> job(static_cast<WriteJob*>(jobPointer));
    job->ok = writeReplacing(*job->data, *job->path);
    job->data.reset();
    job->path.reset();

    Outbox& box = outbox();
    std::lock_guard<std::mutex> lock(box.mutex);
    --box.running;
    box.finished.push_back(std::move(job));
}

bool ORVFileUtils::writeToFile(std::string* data, const std::string& path) {
    return writeReplacing(data ? *data : std::string(), path);
}

int ORVFileUtils::removeUnfinishedWrites() {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const int removed = files->removeStaleTemporaryFilesIn(files->getWritablePath());
    if (removed) stage::log("ORVFileUtils: removed %d unfinished writes of an earlier run", removed);
    return removed;
}

std::string ORVFileUtils::getFileExt(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string ORVFileUtils::getFileNameFromPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
