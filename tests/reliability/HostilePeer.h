#pragma once
// A peer on the loopback that answers as badly as it is told to: raw bytes on a socket, so it
// can drip, never end, lie about sizes or hang up at any byte. One thread per connection.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace orvtest {

class HostilePeer {
public:
    // Writes the answer on the connection; returns when done (the peer closes the socket then).
    using Behaviour = std::function<void(HostilePeer& peer, int socket)>;

    HostilePeer();
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const;
    // What a request for the path gets (404 until set).
    void on(const std::string& path, Behaviour behaviour);
    // A whole, well-formed answer.
    void answer(const std::string& path, const std::string& body, int status = 200);
    int hits(const std::string& path) const;

    // For behaviours: true while the peer runs and the bytes went out.
    bool send(int socket, const std::string& bytes);
    bool stopping() const { return _stopping; }
    // Sleeps in small steps, so the peer can stop.
    void pause(int milliseconds);
    // An HTTP/1.1 answer with Content-Length and "Connection: close".
    static std::string response(const std::string& body, int status = 200,
                                const std::string& extraHeaders = std::string());

private:
    void acceptLoop();
    void serve(int socket);

    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::condition_variable _idle;
    int _active = 0; // connections being served (their threads are detached)
    std::map<std::string, Behaviour> _behaviours;
    std::map<std::string, int> _hits;
};

} // namespace orvtest
