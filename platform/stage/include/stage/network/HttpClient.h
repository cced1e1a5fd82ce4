#pragma once
// The process-wide HTTP client: requests run on a small pool of worker threads; every response is
// delivered on the main thread through the director's queue.

#include <cstddef>
#include <memory>
#include <string>

namespace stage {

class HttpRequest;

class HttpClient {
public:
    struct Settings {
        // Time to set up the connection (name lookup, TCP, TLS).
        long connectTimeoutMs = 30000;
        // Time for the whole transfer, redirects included.
        long totalTimeoutMs = 120000;
        // A larger body fails the request and nothing of it is kept.
        std::size_t maxBodyBytes = 64u * 1024u * 1024u;
        // Workers started on demand; at least one.
        int workerThreads = 4;
        // Redirects followed (http and https only; an https request never follows one to http).
        long maxRedirects = 5;
        // The root of the book's web site, ending with "/". Only read by those who build URLs.
        std::string siteRoot = "https://www.orv-books.example/";
    };

    static HttpClient* getInstance();
    // Cancels what is in flight, joins the workers and drops every undelivered response without
    // calling its callback. Call it before the director goes (tests, program exit).
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Applies to requests sent afterwards.
    void setSettings(const Settings& settings);
    Settings getSettings() const;
    void setTimeoutForConnect(long milliseconds);
    void setTimeoutForTotal(long milliseconds);
    std::string getSiteRoot() const;
    void setSiteRoot(const std::string& root);

    // Main thread only. Keeps a reference to the request until its callback has run. Every request
    // gets exactly one response, at a later frame (a malformed address too, as a failure), unless
    // the director it was sent under is destroyed first: then it is dropped without a call.
    void send(HttpRequest* request);

    // Requests sent and not yet delivered (main thread).
    std::size_t getPendingRequestCount() const;

private:
    HttpClient();
    ~HttpClient();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace stage
