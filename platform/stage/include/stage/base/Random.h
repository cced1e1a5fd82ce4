#pragma once
// The one random source of the engine. Seedable, so tests are repeatable.
// Every helper draws from the same generator.

#include <cstdint>

namespace stage {

class Random {
public:
    static void seed(uint64_t seed);

    // A uniform 31-bit value in [0, 2^31), the form every caller scales from.
    static uint32_t next31();
    // A uniform 32-bit value.
    static uint32_t next32();
    // next31() / 2^31: a uniform value in [0, 1).
    static double unit();
    // A uniform value in [min, max).
    static float range(float min, float max);
    // A uniform integer in [min, max], both inclusive; min when max < min.
    static int integer(int min, int max);
};

} // namespace stage
