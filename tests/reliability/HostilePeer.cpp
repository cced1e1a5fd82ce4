#include "HostilePeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvtest {

HostilePeer::HostilePeer() {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is 0, so bind picks a free one and getsockname reads it back. On
    // failure _port stays 0 and no acceptor starts.
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 64) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { acceptLoop(); });
}

HostilePeer::~HostilePeer() {
    // Set before the shutdown, so the acceptor finds it true when accept4 fails and returns
    // instead of retrying.
    _stopping = true;
    if (_listener >= 0) ::shutdown(_listener, SHUT_RDWR);
    if (_acceptor.joinable()) _acceptor.join();
    if (_listener >= 0) ::close(_listener);
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _active == 0; });
}

std::string HostilePeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void HostilePeer::on(const std::string& path, Behaviour behaviour) {
    std::lock_guard<std::mutex> lock(_mutex);
    _behaviours[path] = std::move(behaviour);
}

void HostilePeer::answer(const std::string& path, const std::string& body, int status) {
    const std::string whole = response(body, status);
    on(path, [whole](HostilePeer& peer, int socket) { peer.send(socket, whole); });
}

int HostilePeer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _hits.find(path);
    return it == _hits.end() ? 0 : it->second;
}

bool HostilePeer::send(int socket, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !_stopping) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a hang-up
        // by the client into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return done == bytes.size();
}

void HostilePeer::pause(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// extraHeaders must be whole lines, each ending in \r\n, because the blank line that ends the head
// follows directly.
std::string HostilePeer::response(const std::string& body, int status, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void HostilePeer::acceptLoop() {
    while (!_stopping) {
        const int socket = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (_stopping) return;
            continue;
        }
        {
            // Counted before the thread starts, so the destructor cannot miss a connection
            // accepted just before the join.
            std::lock_guard<std::mutex> lock(_mutex);
            ++_active;
        }
        std::thread([this, socket] {
            serve(socket);
            std::lock_guard<std::mutex> lock(_mutex);
            --_active;
            // Notified under the lock, so the destructor cannot see zero and destroy _idle during
            // this call.
            _idle.notify_all();
        }).detach();
    }
}

void HostilePeer::serve(int socket) {
    // The request line and headers; the path is all the peer looks at.
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !_stopping) {
        // Waits at most 100 ms at a time, so a silent client does not keep the thread from
        // noticing _stopping.
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /a.json?x=1 HTTP/1.1" gives "/a.json". Without two spaces the path is empty, and is
    // still counted.
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string::npos ? std::string::npos : request.find(' ', start + 1);
    std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
    if (const std::size_t query = path.find('?'); query != std::string::npos) path.resize(query);
    Behaviour behaviour;
    {
        // The behaviour is copied out and run without the lock, since it may take seconds and
        // other connections need the maps.
        std::lock_guard<std::mutex> lock(_mutex);
        ++_hits[path];
        auto it = _behaviours.find(path);
        if (it != _behaviours.end()) behaviour = it->second;
    }
    if (behaviour)
        behaviour(*this, socket);
    else
        send(socket, response("not here", 404));
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace orvtest
