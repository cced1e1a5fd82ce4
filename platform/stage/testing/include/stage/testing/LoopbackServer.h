#pragma once
// A small HTTP server on 127.0.0.1 with an ephemeral port, for tests of everything that downloads:
// fixed replies, redirects, handlers and requests that are never answered.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stage::testing {

struct LoopbackRequest {
    std::string method;
    std::string path;
    std::string body;
    // Header names as the client sent them.
    std::multimap<std::string, std::string> headers;
};

struct LoopbackReply {
    int status = 200;
    // Binary-safe.
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
};

class LoopbackServer {
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest& request)>;
    // Https serves a certificate made for the run and signed by itself, which no client trusts.
    enum class Scheme { Http, Https };

    // Listening when the constructor returns (see isRunning). Paths without a route answer 404.
    explicit LoopbackServer(Scheme scheme = Scheme::Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>" + path ("https://" for Https); path starts with "/".
    std::string url(const std::string& path) const;

    // Routes answer GET and POST; setting a path again replaces its route.
    void serve(const std::string& path, const LoopbackReply& reply);
    void serve(const std::string& path, int status, const std::string& body,
               const std::string& contentType = "application/octet-stream");
    // Runs on one of the server's threads.
    void handle(const std::string& path, Handler handler);
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Takes the request and never answers it; the connection is held until the server stops.
    void stall(const std::string& path);

    // Requests received for a path so far (stalled ones included).
    int hits(const std::string& path) const;
    std::vector<LoopbackRequest> requests() const;

    // Releases stalled requests and stops listening; the destructor does it too.
    void stop();

    // A port on 127.0.0.1 where nothing listens: connecting is refused.
    static int closedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace stage::testing
