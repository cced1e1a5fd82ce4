#pragma once
// A loopback site for the book's downloads: the "siteRoot" setting points at a local server for
// the fixture's life, and frames are stepped until the downloads have been answered.

#include "Utils/ORVConfig.h"
#include "stage/network/HttpClient.h"
#include "stage/testing/Harness.h"
#include "stage/testing/LoopbackServer.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace orvtest {

class LoopbackSite {
public:
    LoopbackSite() { ORVConfig::setOverride("siteRoot", server.url("/")); }
    ~LoopbackSite() { ORVConfig::clearOverrides(); }
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    // Points the downloads at a port where nothing listens.
    static void useDeadServer() {
        ORVConfig::setOverride(
            "siteRoot",
            "http://127.0.0.1:" + std::to_string(stage::testing::LoopbackServer::closedPort()) + "/");
    }

    stage::testing::LoopbackServer server;
};

// Steps frames (with a little real time for the workers) until `done` holds; bounded.
inline bool stepUntil(stage::testing::Harness& h, const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Steps until no request is in flight and background writes had time to report.
inline void settle(stage::testing::Harness& h) {
    stepUntil(h, [] { return stage::HttpClient::getInstance()->getPendingRequestCount() == 0; });
    for (int i = 0; i < 20; ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace orvtest
