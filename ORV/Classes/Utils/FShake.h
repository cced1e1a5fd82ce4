#pragma once
// A timed jitter: every step takes back the last offset and moves the target by a fresh random
// one within the strengths; when it stops the target is back at its base. Other movements of
// the target in the meantime combine with it.

#include "stage/actions/ActionInterval.h"

// min + (max - min) x r, r uniform in [0, 1) from the engine's one random source.
float fgRangeRand(float min, float max);

class FShake : public stage::ActionInterval {
public:
    static FShake* actionWithDuration(float duration, float strength);
    static FShake* actionWithDuration(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void update(float t) override;
    void stop() override;
    FShake* clone() const override;

    float lastDx = 0;
    float lastDy = 0;
    float strengthX = 0;
    float strengthY = 0;

private:
    // Whether the last offset is on the target now (a stop takes it back only once).
    bool _offsetApplied = false;
};
