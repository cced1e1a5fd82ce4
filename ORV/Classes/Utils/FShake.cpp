/*
 * Shakes a node by random offsets, with lastDx, lastDy and _offsetApplied carrying the offset now
 * in place from one update to the next. Progress is ignored, so the shake does not fade towards
 * its end.
 */
#include "Utils/FShake.h"

#include "stage/base/Random.h"
#include "stage/nodes/Node.h"

float fgRangeRand(float min, float max) {
    return min + (max - min) * static_cast<float>(stage::Random::unit());
}

FShake* FShake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

FShake* FShake::actionWithDuration(float duration, float strengthX, float strengthY) {
    return stage::createRefWith<FShake>(
        [&](FShake& shake) { return shake.initWithDuration(duration, strengthX, strengthY); });
}

bool FShake::initWithDuration(float duration, float x, float y) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX = x;
    strengthY = y;
    return true;
}

void FShake::update(float) {
    if (!_target) return;
    const float dx = fgRangeRand(-strengthX, strengthX);
    const float dy = fgRangeRand(-strengthY, strengthY);
    // With the target at x 103 and lastDx 3 the base is 100; a new dx of -2 puts it at 98, so
    // offsets never pile up.
    const stage::Vec2 base =
        _offsetApplied ? _target->getPosition() - stage::Vec2(lastDx, lastDy) : _target->getPosition();
    _target->setPosition(base + stage::Vec2(dx, dy));
    lastDx = dx;
    lastDy = dy;
    _offsetApplied = true;
}

void FShake::stop() {
    // Done before the base class's stop, while _target is still set.
    if (_target && _offsetApplied) _target->setPosition(_target->getPosition() - stage::Vec2(lastDx, lastDy));
    _offsetApplied = false;
    ActionInterval::stop();
}

FShake* FShake::clone() const {
    return actionWithDuration(_duration, strengthX, strengthY);
}
