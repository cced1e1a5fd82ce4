#include "stage/core/Clock.h"

#include <atomic>
#include <chrono>

namespace stage {

namespace {
std::atomic<bool> simulated{false};
// Simulated time starts well away from zero, so callers that subtract or keep low bits
// never see a wrap in a run.
std::atomic<int64_t> simulatedMicros{1'000'000'000};

int64_t realMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Clock::setSimulated(bool value) { simulated = value; }
bool Clock::isSimulated() { return simulated; }

void Clock::advance(double seconds) {
    if (seconds > 0) simulatedMicros += static_cast<int64_t>(seconds * 1e6 + 0.5);
}

int64_t Clock::nowMicroseconds() { return simulated ? simulatedMicros.load() : realMicros(); }
int64_t Clock::nowMilliseconds() { return nowMicroseconds() / 1000; }
double Clock::nowSeconds() { return static_cast<double>(nowMicroseconds()) / 1e6; }

} // namespace stage
