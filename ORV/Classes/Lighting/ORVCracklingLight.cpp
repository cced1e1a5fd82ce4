/*
 * Runs one transition at a time, moved along by the time passed to update. When its length is used
 * up, its target becomes the next start, and a new target and length are drawn between the bounds.
 * Either setup or firePlace comes first.
 */
#include "Lighting/ORVCracklingLight.h"

#include "stage/base/Random.h"

#include <cmath>
#include <numbers>

float ORVCracklingLight::fraction() {
    return static_cast<float>(stage::Random::unit());
}

void ORVCracklingLight::setup(float minPeriod, float maxPeriod, float minBrightness, float maxBrightness) {
    _minPeriod = minPeriod;
    _maxPeriod = maxPeriod;
    _minBrightness = minBrightness;
    _maxBrightness = maxBrightness;
    _from = minBrightness;
    _to = maxBrightness;
    _period = minPeriod + fraction() * (maxPeriod - minPeriod);
    _elapsed = 0.0f;
    _progress = 0.0f;
}

float ORVCracklingLight::update(float dt) {
    // Not set up, or set up without a length: nothing to ease over.
    if (!(_period > 0.0f)) return _to;
    _elapsed += dt;
    if (_elapsed > _period) {
        _elapsed = 0.0f;
        _from = _to;
        const float r1 = fraction();
        const float r2 = fraction();
        _to = _minBrightness + r1 * (_maxBrightness - _minBrightness);
        _period = _minPeriod + r2 * (_maxPeriod - _minPeriod);
        if (!(_period > 0.0f)) return _to;
    }
    const double progress = static_cast<double>(_elapsed) / _period;
    // Halfway through, 1 - cos(45°) is about 0.29, so a climb from 1.2 to 1.7 stands near 1.35,
    // not 1.45.
    _progress = static_cast<float>(1.0 - std::cos(progress * std::numbers::pi / 2.0));
    return lerp(_from, _to, _progress);
}

float ORVCracklingLight::lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

void ORVCracklingLight::firePlace() {
    setup(0.2f, 0.45f, 1.2f, 1.7f);
}
