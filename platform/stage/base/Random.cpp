/*
 * Draws random numbers from one generator shared by the whole process. It starts from a fixed
 * seed, so runs that make the same calls get the same values until Random::seed is given something
 * else. The state has no lock, so draws must not run at the same time on several threads.
 */
#include "stage/base/Random.h"

namespace stage {

namespace {
// xoshiro256**, seeded through splitmix64.
struct Generator {
    uint64_t s[4] = {};

    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void seed(uint64_t value) {
        // splitmix advances value through its reference, so the four words come from different
        // inputs and cannot all be zero, a state next could never leave.
        for (auto& word : s) word = splitmix(value);
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        uint64_t result = rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

Generator& generator() {
    static Generator g = [] {
        Generator fresh;
        fresh.seed(0x5EEDF00Dull);
        return fresh;
    }();
    return g;
}
} // namespace

void Random::seed(uint64_t value) { generator().seed(value); }

uint32_t Random::next31() { return static_cast<uint32_t>(generator().next() >> 33); }

uint32_t Random::next32() { return static_cast<uint32_t>(generator().next() >> 32); }

// The largest draw, 2147483647, still gives less than 1, so the result lies in [0, 1).
double Random::unit() { return static_cast<double>(next31()) / 2147483648.0; }

float Random::range(float min, float max) { return static_cast<float>(min + (max - min) * unit()); }

int Random::integer(int min, int max) {
    if (max <= min) return min;
    // Both ends are included: for 1 to 6 the span is 6, and a unit of 0.99 gives 5.94, cut to 5,
    // hence 6. The 64-bit subtraction keeps wide int ranges from overflowing.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<int64_t>(static_cast<uint64_t>(unit() * static_cast<double>(span))));
}

} // namespace stage
