#pragma once
// Flame flicker: turns elapsed time into a brightness that wanders between two bounds, each
// transition of random length and eased in (slow start, fastest at the end).

class ORVCracklingLight {
public:
    // The first transition climbs from the minimum to the maximum brightness.
    void setup(float minPeriod, float maxPeriod, float minBrightness, float maxBrightness);
    // Advances by dt seconds and gives the brightness. Until a positive period was set up it
    // gives the current target and divides by nothing.
    float update(float dt);
    float lerp(float a, float b, float t);
    // A preset for a hearth fire.
    void firePlace();

    // Bounds for the next transitions; the current one runs on as drawn.
    void setMinPeriod(float value) { _minPeriod = value; }
    void setMaxPeriod(float value) { _maxPeriod = value; }
    void setMinBrightness(float value) { _minBrightness = value; }
    void setMaxBrightness(float value) { _maxBrightness = value; }

    float getPeriod() const { return _period; }
    float getElapsed() const { return _elapsed; }
    float getFrom() const { return _from; }
    float getTo() const { return _to; }

private:
    // A random fraction in [0, 1).
    static float fraction();

    float _period = 0.0f;
    float _elapsed = 0.0f;
    float _progress = 0.0f;
    float _minBrightness = 0.0f;
    float _maxBrightness = 0.0f;
    float _from = 0.0f;
    float _to = 0.0f;
    float _minPeriod = 0.0f;
    float _maxPeriod = 0.0f;
};
