/*
 * Runs HTTP requests on a small pool of worker threads and delivers the answers on the main
 * thread. send() wraps a request in a Job and queues it; a worker performs it with libcurl and
 * puts it in the finished list, which collect() empties once per frame, passing the callbacks to
 * the scheduler. The mutex guards the queue, the finished list and the settings, while the
 * outstanding count and the session number belong to the main thread. Jobs are always handed back
 * rather than freed by a worker, so reference counts stay on the main thread.
 */
#include "stage/network/HttpClient.h"

#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/network/HttpRequest.h"
#include "stage/network/HttpResponse.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {

namespace {

HttpClient* instance = nullptr;

// One request from send() to delivery. The worker owns it while it runs; everything touching
// reference counts (request, response) happens on the main thread.
struct Job {
    HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    // Compared with the client's current session on collection; a mismatch drops the answer
    // without a callback.
    uint64_t session = 0;
    // A copy taken in send(), so later changes to the client's settings do not affect this
    // request, and the worker reads it without a lock.
    HttpClient::Settings settings;
    // Set by writeBody() so that perform() can tell the size limit from other write errors.
    bool overLimit = false;

    ~Job() {
        if (response) response->release();
        if (request) request->release();
    }
};

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

struct HttpClient::Impl {
    struct Worker {
        std::thread thread;
        // Waits for the transfer; woken at once when the client goes.
        CURLM* multi = nullptr;
    };

    // Guards the queue, the finished list, the worker list, the settings and the stopping flag.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    std::vector<std::shared_ptr<Job>> finished;
    std::vector<std::unique_ptr<Worker>> workers;
    bool stopping = false;
    // Atomic because perform() polls it during a transfer without taking the mutex.
    std::atomic<bool> cancel{false};
    Settings settings;

    // Main thread only.
    std::size_t outstanding = 0;
    uint64_t session = 1;
    bool pumpRegistered = false;
    // Deliveries already queued on the director check it, so none runs after the client went.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    void workerLoop(CURLM* multi);
    void perform(Job& job, CURLM* multi);
    void collect(HttpClient* client);
};

namespace {

// Called by libcurl on the worker thread for each piece of the decoded body.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    std::vector<char>& body = *job.response->getResponseData();
    const size_t bytes = size * count;
    // Comparing with the room left avoids a sum that could overflow. With a limit of 100 bytes and
    // 90 held, a piece of 20 exceeds the 10 left and is refused.
    if (bytes > job.settings.maxBodyBytes - std::min(body.size(), job.settings.maxBodyBytes)) {
        job.overLimit = true;
        return 0; // makes the transfer fail with a write error
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string lowerPrefix(const std::string& url, size_t count) {
    std::string out = url.substr(0, std::min(count, url.size()));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

// Runs one transfer to its end on the worker thread and records the outcome in the response.
// Failures become an error text, never an exception or a callback from here.
void HttpClient::Impl::perform(Job& job, CURLM* multi) {
    HttpRequest& request = *job.request;
    HttpResponse& response = *job.response;
    const Settings& s = job.settings;

    const std::string scheme = lowerPrefix(request.getUrl(), 8);
    const bool https = startsWith(scheme, "https://");
    if (!https && !startsWith(scheme, "http://")) {
        response.setErrorBuffer("unsupported address: " + request.getUrl());
        return;
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        response.setErrorBuffer("cannot start a transfer");
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& line : request.getHeaders())
        if (line.find_first_of("\r\n") == std::string::npos)
            headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str());
    // Keeps libcurl from using signals for timeouts, which do not work well with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began encrypted may not be redirected to plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, s.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, s.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, s.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, s.totalTimeoutMs);
    // Stops a transfer early when the server announces a larger size; writeBody() covers bodies of
    // unannounced length and those that grow when decoded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
    // Every encoding libcurl decodes; the limit applies to the decoded bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "orv-book");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    if (request.getRequestType() == HttpRequest::Type::POST) {
        const std::vector<char>& body = request.getRequestData();
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the data, so
        // the request, retained by the job, must keep it until the transfer is over.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    }

    CURLcode result = CURLE_OK;
    // Driving the transfer through the multi handle lets the destructor interrupt the wait; the
    // plain blocking call is the fallback when that handle is not usable.
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        result = curl_easy_perform(curl);
    } else {
        int running = 1;
        while (running > 0 && !cancel.load()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            // Sleeps until there is network activity, curl_multi_wakeup() is called or one second
            // has passed.
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // A transfer that had already completed when the client was cancelled keeps its real
        // result.
        if (cancel.load() && running > 0) result = CURLE_ABORTED_BY_CALLBACK;
        int left = 0;
        // curl_multi_perform() reports only problems of the multi handle; the result of the
        // transfer itself arrives as a message. An error recorded above is not overwritten.
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && result == CURLE_OK) result = message->data.result;
        // The handle must leave the multi handle before it is cleaned up, and the worker reuses
        // the multi handle for its next job.
        curl_multi_remove_handle(multi, curl);
    }
    long status = 0;
    // Stays 0 when no response arrived, for example after a failed connection.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.setResponseCode(status);

    if (result == CURLE_OK) {
        // A completed transfer counts as a success only for status 200 to 299. Others, such as
        // 404, keep their body but get an error text.
        response.setSucceed(status >= 200 && status < 300);
        if (!response.isSucceed()) response.setErrorBuffer("HTTP status " + std::to_string(status));
    } else {
        // A transfer that did not complete keeps nothing of its body.
        response.getResponseData()->clear();
        response.getResponseData()->shrink_to_fit();
        if (job.overLimit || result == CURLE_FILESIZE_EXCEEDED)
            response.setErrorBuffer("response body larger than " + std::to_string(s.maxBodyBytes) + " bytes");
        else if (cancel.load())
            response.setErrorBuffer("cancelled");
        else
            response.setErrorBuffer(errorText[0] ? errorText : curl_easy_strerror(result));
    }
    // The header list is freed only now because libcurl uses it during the transfer without
    // copying it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void HttpClient::Impl::workerLoop(CURLM* multi) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate is tested under the lock, so a request queued before the wait began is
            // not missed.
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Jobs still in the queue are left there and released when the client's data is
            // destroyed on the destroying thread.
            if (stopping) return;
            job = std::move(queue.front());
            queue.pop_front();
        }
        // Runs without the lock, so other workers and the main thread go on during a slow
        // transfer.
        perform(*job, multi);
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(job));
    }
}

HttpClient* HttpClient::getInstance() {
    if (!instance) instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance() {
    if (!instance) return;
    HttpClient* client = instance;
    // Cleared before the deletion, so nothing reached from the destructor can get the client that
    // is being destroyed.
    instance = nullptr;
    delete client;
}

HttpClient::HttpClient() : _impl(std::make_unique<Impl>()) {
    // A function-local static initialises libcurl once per process, before the first worker thread
    // exists, even if the client is destroyed and created again.
    static CurlGlobal curlGlobal;
}

HttpClient::~HttpClient() {
    {
        // The flags are set under the mutex so that a worker about to wait cannot miss them. Idle
        // workers are woken by the condition variable, busy ones by the wake-up of their multi
        // handle.
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->stopping = true;
        _impl->cancel = true;
        for (auto& worker : _impl->workers)
            curl_multi_wakeup(worker->multi);
    }
    _impl->wake.notify_all();
    for (auto& worker : _impl->workers) {
        // The multi handle may be freed only after the join, since the worker uses it until its
        // loop returns.
        worker->thread.join();
        curl_multi_cleanup(worker->multi);
    }
    // Asks only for an existing director, so shutting down does not create one.
    if (Director* director = Director::existingInstance()) director->getScheduler()->unscheduleUpdate(this);
    // Undelivered jobs, and their references, go with the queues.
}

void HttpClient::setSettings(const Settings& settings) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->settings = settings;
    // At least one worker is needed: with zero, send() would start no thread and requests would
    // stay queued.
    _impl->settings.workerThreads = std::max(1, settings.workerThreads);
}

HttpClient::Settings HttpClient::getSettings() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->settings;
}

void HttpClient::setTimeoutForConnect(long milliseconds) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->settings.connectTimeoutMs = milliseconds;
}

void HttpClient::setTimeoutForTotal(long milliseconds) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->settings.totalTimeoutMs = milliseconds;
}

std::string HttpClient::getSiteRoot() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->settings.siteRoot;
}

void HttpClient::setSiteRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->settings.siteRoot = root;
}

// Read without a lock, so for the main thread only. A request stops counting when collected,
// shortly before its callback runs.
std::size_t HttpClient::getPendingRequestCount() const {
    return _impl->outstanding;
}

// Runs every frame while requests are outstanding: hands finished ones to the director's queue.
void HttpClient::Impl::collect(HttpClient* client) {
    std::vector<std::shared_ptr<Job>> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping keeps the lock short; the jobs are then handled without blocking the workers.
        done.swap(finished);
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    for (std::shared_ptr<Job>& job : done) {
        // Counted down before the session check, so dropped requests do not keep the per-frame
        // function registered.
        --outstanding;
        if (job->session != session) continue;
        // The closure holds the job, which keeps request and response alive until the callback has
        // returned.
        scheduler->runOnMainThread([client, token = std::weak_ptr<int>(alive), job = std::move(job)] {
            if (token.expired()) return;
            const HttpResponseCallback& callback = job->request->getResponseCallback();
            if (callback) callback(client, job->response);
        });
    }
    if (outstanding == 0) {
        scheduler->unscheduleUpdate(client);
        pumpRegistered = false;
    }
}

// Main thread only. The request is retained until its job is destroyed, so the caller may release
// its own reference right after sending; null is ignored.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    Impl& impl = *_impl;

    // Finished transfers are collected on the main thread by a per-frame function on the director's
    // scheduler, so the workers never reach for the director. Finding that function gone although
    // it was registered means the director was replaced: what was sent under the old one is dropped.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!scheduler->isUpdateScheduled(this)) {
        if (impl.pumpRegistered) ++impl.session;
        scheduler->scheduleUpdate(this, Scheduler::PRIORITY_SYSTEM, false,
                                  [this](float) { _impl->collect(this); });
        impl.pumpRegistered = true;
    }

    auto job = std::make_shared<Job>();
    request->retain();
    job->request = request;
    job->response = new HttpResponse(request);
    job->session = impl.session;
    ++impl.outstanding;

    std::lock_guard<std::mutex> lock(impl.mutex);
    job->settings = impl.settings;
    impl.queue.push_back(std::move(job));
    // Threads are added only as demand grows: with a limit of 4 and 2 requests outstanding, at
    // most 2 are wanted. Lowering the limit later does not end threads that already run.
    const std::size_t wanted = std::min<std::size_t>(impl.settings.workerThreads, impl.outstanding);
    if (impl.workers.size() < wanted) {
        auto worker = std::make_unique<Impl::Worker>();
        worker->multi = curl_multi_init();
        CURLM* multi = worker->multi;
        worker->thread = std::thread([&impl, multi] { impl.workerLoop(multi); });
        impl.workers.push_back(std::move(worker));
    }
    impl.wake.notify_one();
}

} // namespace stage
