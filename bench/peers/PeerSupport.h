#pragma once
// What the peer benchmarks share: repetitions summarised as min and median, one table row per
// case with ours, the peer and their ratio, an X server of the benchmark's own for peers that
// need a display, and running a peer program to read its figures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace peers {

struct Figure {
    double min = 0;
    double median = 0;
};

inline Figure summarise(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

inline double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void header(const char* title, const char* unit) {
    std::printf("\n%s (%s; min / median of the repetitions)\n", title, unit);
    std::printf("%-44s %21s %21s %15s\n", "case", "ours", "peer", "ours/peer");
}

inline void row(const std::string& name, Figure ours, Figure peer) {
    const double ratio = peer.median > 0 ? ours.median / peer.median : 0;
    const double ratioMin = peer.min > 0 ? ours.min / peer.min : 0;
    std::printf("%-44s %10.3f / %8.3f %10.3f / %8.3f %6.2f / %6.2f\n", name.c_str(), ours.min, ours.median,
                peer.min, peer.median, ratioMin, ratio);
    std::fflush(stdout);
}

// An X server on a display number it picks itself, gone with the object.
class Xvfb {
public:
    explicit Xvfb(const char* screen) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32] = {};
        if (_pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0)
            _display = ":" + std::string(buffer, std::strcspn(buffer, "\n"));
        close(fds[0]);
    }
    ~Xvfb() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return _display; }

private:
    pid_t _pid = -1;
    std::string _display;
};

// Runs a peer program and reads its lines "key min median" (other lines are passed through).
inline std::map<std::string, Figure> runPeer(const std::string& command) {
    std::map<std::string, Figure> figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char key[128];
        Figure f;
        if (std::sscanf(line, "figure %127s %lf %lf", key, &f.min, &f.median) == 3)
            figures[key] = f;
        else
            std::fputs(line, stderr);
    }
    pclose(pipe);
    return figures;
}

inline void printFigure(const std::string& key, const std::vector<double>& values) {
    const Figure f = summarise(values);
    std::printf("figure %s %.6f %.6f\n", key.c_str(), f.min, f.median);
}

} // namespace peers
