/*
 * A small HTTP or HTTPS server on the loopback interface, for testing network code without a real
 * host. One catch-all handler records each GET or POST request and then looks up the reply by
 * exact path, so routes can be added while the server runs. Requests arrive on the server's own
 * threads, and the mutex in Impl protects what they share with the test. stop releases stalled
 * requests before it waits for the server thread.
 */
#include "stage/testing/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace stage::testing {

namespace {

// A certificate for 127.0.0.1 signed with its own key: no client's trust store holds it.
std::unique_ptr<httplib::Server> selfSignedServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    std::unique_ptr<httplib::Server> server;
    if (key && cert) {
        // X.509 counts versions from zero, so 2 means version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day ahead; the early start leaves room for small clock
        // differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The issuer is the subject itself, copied here, so the name must be complete by now.
        // Signing comes last because the signature covers all the fields above.
        X509_set_issuer_name(cert, name);
        if (X509_sign(cert, key, EVP_sha256()) > 0) server = std::make_unique<httplib::SSLServer>(cert, key);
    }
    // The server's context holds its own references.
    X509_free(cert);
    // Both free functions accept null, so a failed creation passes through here too, and the
    // caller gets a null server.
    EVP_PKEY_free(key);
    return server;
}

} // namespace

struct LoopbackServer::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    // Stays -1 until the socket is bound; isRunning relies on this.
    int port = -1;

    // Guards stopping, routes and received.
    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    std::map<std::string, Handler> routes;
    std::vector<LoopbackRequest> received;

    // Runs on a server thread, possibly several at once.
    void answer(const httplib::Request& in, httplib::Response& out) {
        LoopbackRequest request;
        request.method = in.method;
        request.path = in.path;
        request.body = in.body;
        for (const auto& [name, value] : in.headers)
            request.headers.emplace(name, value);

        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the handler runs, so hits also counts requests that are still
            // stalled or that end in a 404.
            received.push_back(request);
            auto found = routes.find(in.path);
            // The handler is copied and then called without the lock. A stalling handler takes the
            // same mutex and would deadlock otherwise, and a slow one would block all other
            // requests.
            if (found != routes.end()) handler = found->second;
        }
        LoopbackReply reply;
        if (handler) {
            reply = handler(request);
        } else {
            reply.status = 404;
            reply.body = "not found";
            reply.contentType = "text/plain";
        }
        out.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            out.set_header(name, value);
        out.set_content(reply.body.data(), reply.body.size(), reply.contentType.c_str());
    }
};

LoopbackServer::LoopbackServer(Scheme scheme) : _impl(std::make_unique<Impl>()) {
    // A client that gives up (a time-out under test) must not kill the process when the server
    // writes its late answer.
    std::signal(SIGPIPE, SIG_IGN);
    Impl& impl = *_impl;
    impl.tls = scheme == Scheme::Https;
    impl.server = impl.tls ? selfSignedServer() : std::make_unique<httplib::Server>();
    // On failure the object still exists, but port stays -1 and isRunning is false, so tests
    // should check before use.
    if (!impl.server || !impl.server->is_valid()) return;
    auto answer = [&impl](const httplib::Request& in, httplib::Response& out) { impl.answer(in, out); };
    impl.server->Get(".*", answer);
    impl.server->Post(".*", answer);
    // An idle connection is closed after a second, so it cannot hold up stop for long.
    impl.server->set_keep_alive_timeout(1);
    impl.port = impl.server->bind_to_any_port("127.0.0.1");
    if (impl.port <= 0) return;
    // listen_after_bind blocks until the server is stopped, hence the thread. The port is known
    // already, as binding came first.
    impl.thread = std::thread([&impl] { impl.server->listen_after_bind(); });
    // Once the constructor returns, clients can connect, and an early stop finds a running server
    // to end.
    while (!impl.server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::isRunning() const {
    // The port is tested first: if no server could be made, it is -1 and the null pointer is not
    // touched.
    return _impl->port > 0 && _impl->server->is_running();
}

int LoopbackServer::port() const {
    return _impl->port;
}

std::string LoopbackServer::url(const std::string& path) const {
    return (_impl->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(_impl->port) + path;
}

void LoopbackServer::serve(const std::string& path, const LoopbackReply& reply) {
    // The handler keeps its own copy of the reply and gives it to every request for that path.
    handle(path, [reply](const LoopbackRequest&) { return reply; });
}

void LoopbackServer::serve(const std::string& path, int status, const std::string& body,
                           const std::string& contentType) {
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    serve(path, reply);
}

// A second call for the same path replaces the earlier handler; requests already being answered
// finish with the old one.
void LoopbackServer::handle(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->routes[path] = std::move(handler);
}

void LoopbackServer::redirect(const std::string& path, const std::string& location, int status) {
    LoopbackReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.headers.emplace_back("Location", location);
    serve(path, reply);
}

// Holds requests to this path open until stop is called, for testing time-outs. Each one occupies
// a server thread in the meantime.
void LoopbackServer::stall(const std::string& path) {
    Impl* impl = _impl.get();
    handle(path, [impl](const LoopbackRequest&) {
        std::unique_lock<std::mutex> lock(impl->mutex);
        // The condition is checked before waiting, so a request that arrives after stop has begun
        // does not hang.
        impl->released.wait(lock, [impl] { return impl->stopping; });
        LoopbackReply reply;
        reply.status = 503;
        return reply;
    });
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    int count = 0;
    for (const LoopbackRequest& request : _impl->received)
        if (request.path == path) ++count;
    return count;
}

std::vector<LoopbackRequest> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->received;
}

// The flag is set under the lock so that a handler about to wait cannot miss the wake-up. Stalled
// handlers must be let go before the join, which would otherwise wait for them forever. A second
// call does no harm, as the thread is no longer joinable.
void LoopbackServer::stop() {
    {
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->released.notify_all();
    if (_impl->server) _impl->server->stop();
    if (_impl->thread.joinable()) _impl->thread.join();
}

// Finds a port where a connection should be refused: binding to port 0 lets the system choose a
// free one, and the socket is closed without ever listening. Gives -1 if any step fails.
int LoopbackServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int port = -1;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace stage::testing
