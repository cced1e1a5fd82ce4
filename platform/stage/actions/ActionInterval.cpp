/*
 * Implements actions that last for a time. step turns elapsed seconds into progress from 0 to 1
 * and passes it to update, which a subclass maps onto its target's properties. Containers hold
 * retained children and drive them mostly through update, calling startWithTarget first and stop
 * at the end. Property actions read their starting values in startWithTarget, so one object can
 * run again from wherever the node then is. Since a callback may stop an action during its own
 * update, containers check the target again after calling a child.
 */
#include "stage/actions/ActionInterval.h"

#include "stage/actions/ActionInstant.h"
#include "stage/base/Log.h"
#include "stage/nodes/Node.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
// Drops null entries, so the result can be shorter than the input. Each action kept holds one
// reference, which releaseAll gives back.
template <class T> std::vector<T*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<T*> kept;
    for (FiniteTimeAction* a : actions)
        if (a) {
            a->retain();
            kept.push_back(a);
        }
    return kept;
}
void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions)
        a->release();
    // Clearing the list keeps the released pointers from being used or released again.
    actions.clear();
}
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions)
        copies.push_back(a->clone());
    return copies;
}
} // namespace

// ---- ActionInterval ------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration counts as zero, which finishes on the first step.
    _duration = std::max(0.0f, duration);
    _elapsed = 0;
    _started = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _started = true;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    // With a duration of 2, 0.5 seconds elapsed gives 0.25. Only the progress is clamped; _elapsed
    // keeps running past the end, and RepeatForever uses the surplus.
    float t = _duration > 0 ? static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0)) : 1.0f;
    update(t);
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration;
}

ActionInterval* ActionInterval::reverse() const {
    logAssert("this action has no reverse");
    return nullptr;
}

// ---- Sequence ----------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createRefWith<Sequence>([&](Sequence& s) { return s.initWithActions(actions); });
}

// Children of 1, 2 and 0.5 seconds get start times 0, 1 and 3 and a total of 3.5.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    _actions = retainAll<FiniteTimeAction>(actions);
    // A sequence needs at least one action that is not null.
    if (_actions.empty()) return false;
    double total = 0;
    for (FiniteTimeAction* a : _actions) {
        _starts.push_back(total);
        total += a->getDuration();
    }
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence() {
    releaseAll(_actions);
}

Sequence* Sequence::clone() const {
    return create(cloneAll(_actions));
}

// Reverses each child and also their order. One child without a reverse makes the whole sequence
// irreversible.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// No child is started here. Each is started by update when its turn comes, so it reads the state
// that the children before it have left on the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the current child can be running: earlier ones were stopped when they finished, and
    // later ones have not started.
    if (_current < _actions.size() && _currentStarted && _actions[_current]->getTarget())
        _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

// The loop lets one long step finish several children in order, each with a final update at 1.
// With start times 0, 1 and 3, a jump to 3.2 seconds completes the first two and gives the third,
// half a second long, a progress of 0.4.
void Sequence::update(float t) {
    const double now = static_cast<double>(t) * _duration;
    while (_current < _actions.size()) {
        Node* target = _target;
        if (!target) return; // stopped from inside one of its own calls
        FiniteTimeAction* action = _actions[_current];
        if (!_currentStarted) {
            action->startWithTarget(target);
            _currentStarted = true;
        }
        const double start = _starts[_current];
        const double length = action->getDuration();
        // Testing t as well ends every child at full progress, even if rounding leaves now just
        // short of the last end time.
        if (t >= 1.0f || now >= start + length) {
            action->update(1.0f);
            // That update may have run a callback that stopped the sequence; going on would start
            // the next child without a target.
            if (!_target) return;
            // The child may already have been stopped by its own update.
            if (action->getTarget()) action->stop();
            ++_current;
            // Makes the next pass of the loop start the following child, within the same update.
            _currentStarted = false;
            continue;
        }
        action->update(length > 0 ? static_cast<float>((now - start) / length) : 1.0f);
        return;
    }
}

// ---- Spawn -------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createRefWith<Spawn>([&](Spawn& s) { return s.initWithActions(actions); });
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    _actions = retainAll<FiniteTimeAction>(actions);
    if (_actions.empty()) return false;
    // All children start together, so the spawn lasts as long as its longest child.
    float longest = 0;
    for (FiniteTimeAction* a : _actions)
        longest = std::max(longest, a->getDuration());
    return ActionInterval::initWithDuration(longest);
}

Spawn::~Spawn() {
    releaseAll(_actions);
}

Spawn* Spawn::clone() const {
    return create(cloneAll(_actions));
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // One flag per child, because short children finish early and must not be updated again.
    // Cleared at each start so the spawn can be replayed.
    _finished.assign(_actions.size(), false);
    // Unlike Sequence, every child reads its starting values now.
    for (FiniteTimeAction* a : _actions)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i] && _actions[i]->getTarget()) _actions[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = static_cast<double>(t) * _duration;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        // Checked for every child, since the one before may have stopped the whole spawn.
        if (!_target) return;
        FiniteTimeAction* a = _actions[i];
        double length = a->getDuration();
        // A child of 1 second in a spawn of 4 is halfway at t = 0.125 and done at 0.25. Children
        // of zero length finish on the first update, and t = 1 finishes all the others whatever
        // the rounding.
        float local = (length > 0 && t < 1.0f) ? static_cast<float>(std::min(1.0, now / length)) : 1.0f;
        a->update(local);
        if (local >= 1.0f) {
            _finished[i] = true;
            if (a->getTarget()) a->stop();
        }
    }
}

// ---- Repeat ------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createRefWith<Repeat>([&](Repeat& r) { return r.initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    action->retain();
    _inner = action;
    _times = times;
    // Repeating zero times gives a zero duration and an action that never starts its inner one.
    return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const {
    return create(_inner->clone(), _times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _total = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // Once all rounds are done the inner action has already been stopped by update.
    if (_total < _times && _inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

// Completes every round that has passed before placing the current one. With a cycle of 2 seconds,
// 4.5 seconds finishes two rounds and puts the third at 0.25.
void Repeat::update(float t) {
    const double cycle = _inner->getDuration();
    const double now = static_cast<double>(t) * _duration;
    while (_total < _times) {
        if (!_target) return;
        // An inner action of zero length would cause a division by zero below, so its rounds all
        // run within one update.
        if (t >= 1.0f || cycle <= 0 || now >= (_total + 1) * cycle) {
            _inner->update(1.0f);
            ++_total;
            if (_inner->getTarget()) _inner->stop();
            // Restarting makes the inner action read its starting values again, so a MoveBy
            // continues from where the last round ended. The target is tested because the round
            // may have stopped this action.
            if (_total < _times && _target) _inner->startWithTarget(_target);
            continue;
        }
        _inner->update(static_cast<float>((now - _total * cycle) / cycle));
        return;
    }
}

// ---- RepeatForever -----------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createRefWith<RepeatForever>([&](RepeatForever& r) { return r.initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    // The step itself may have stopped this action, and then it must not start over.
    if (!_target || !_inner->isDone()) return;
    const double length = _inner->getDuration();
    // Must be read before the restart, which sets the elapsed time back to zero.
    double left = _inner->getElapsed() - length;
    // Drops whole rounds missed in a long frame: with a length of 1 and 2.3 seconds left over,
    // only 0.3 is carried on.
    if (length > 0 && left > length) left = std::fmod(left, length);
    _inner->startWithTarget(_target);
    // Applies the starting state of the new round before the leftover time moves it on.
    _inner->step(0.0f);
    // Passing on the surplus keeps the rhythm steady; without it each round would lose part of a
    // frame.
    if (left > 0 && _target) _inner->step(static_cast<float>(left));
}

// ---- DelayTime ---------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return createRefWith<DelayTime>([&](DelayTime& d) { return d.initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}
// A wait is the same in both directions.
DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

// ---- MoveBy / MoveTo ---------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createRefWith<MoveBy>([&](MoveBy& m) { return m.initWithDuration(duration, delta); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::initWithDuration(duration);
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}
MoveBy* MoveBy::reverse() const {
    return create(_duration, -_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin at the current position, so the first update sees no outside movement.
    _previousPosition = _startPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Keep what others did to the position since the last step.
    Vec2 current = _target->getPosition();
    // Say the node started at 0 with a delta of 100 and was set to 50, and something else then
    // moved it to 60. The start becomes 10, and progress 0.6 gives 70. This lets several moves run
    // on one node together.
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + _delta * t;
    _target->setPosition(next);
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createRefWith<MoveTo>([&](MoveTo& m) { return m.initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    _endPosition = position;
    return ActionInterval::initWithDuration(duration);
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}

// The position to return to is known only once the action starts, so there is nothing to build a
// reverse from.
MoveTo* MoveTo::reverse() const {
    logAssert("MoveTo has no reverse");
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Turns the absolute goal into an offset for MoveBy's update: from 30 to 100 gives 70. Outside
    // movement during the run shifts the final position as well.
    _delta = _endPosition - target->getPosition();
}

// ---- ScaleTo / ScaleBy -------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createRefWith<ScaleTo>([&](ScaleTo& s) { return s.initWithDuration(duration, scaleX, scaleY); });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return ActionInterval::initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endX, _endY);
}

ScaleTo* ScaleTo::reverse() const {
    logAssert("ScaleTo has no reverse");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // Worked out at each start, so a replay heads for the same end scale from the node's current
    // one.
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createRefWith<ScaleBy>([&](ScaleBy& s) { return s.initWithDuration(duration, scaleX, scaleY); });
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _endX, _endY);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 2 becomes 0.5. A factor of zero has no inverse, so it stays zero.
    return create(_duration, _endX != 0 ? 1.0f / _endX : 0.0f, _endY != 0 ? 1.0f / _endY : 0.0f);
}

// Goes straight to ActionInterval's start because ScaleTo's would treat the factors as final
// scales. A scale of 1.5 with factor 2 gets a delta of 1.5 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // _endX/_endY hold the factors.
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
}

// ---- RotateTo / RotateBy -----------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    return createRefWith<RotateTo>([&](RotateTo& r) { return r.initWithDuration(duration, degrees); });
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    _dst = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _dst);
}

RotateTo* RotateTo::reverse() const {
    logAssert("RotateTo has no reverse");
    return nullptr;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // Removes whole turns but keeps the sign: 725 becomes 5 and -370 becomes -10.
    _start = _start > 0 ? std::fmod(_start, 360.0f) : std::fmod(_start, -360.0f);
    _diff = _dst - _start;
    // Prefers the shorter way: from 10 to 350 the difference of 340 becomes -20, so the node ends
    // at -10, the same orientation as 350.
    if (_diff > 180) _diff -= 360;
    if (_diff < -180) _diff += 360;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(_start + _diff * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return createRefWith<RotateBy>([&](RotateBy& r) { return r.initWithDuration(duration, degrees); });
}

bool RotateBy::initWithDuration(float duration, float degrees) {
    _angle = degrees;
    return ActionInterval::initWithDuration(duration);
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _angle);
}
RotateBy* RotateBy::reverse() const {
    return create(_duration, -_angle);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is not wrapped, so 720 makes two full turns.
    if (_target) _target->setRotation(_start + _angle * t);
}

// ---- SkewTo / SkewBy ---------------------------------------------------------------------

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return createRefWith<SkewTo>([&](SkewTo& s) { return s.initWithDuration(duration, skewX, skewY); });
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY) {
    _endX = skewX;
    _endY = skewY;
    return ActionInterval::initWithDuration(duration);
}

SkewTo* SkewTo::clone() const {
    return create(_duration, _endX, _endY);
}

SkewTo* SkewTo::reverse() const {
    logAssert("SkewTo has no reverse");
    return nullptr;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void SkewTo::update(float t) {
    if (!_target) return;
    // The two axes are set by separate calls, with both start values taken together when the
    // action began.
    _target->setSkewX(_startX + _deltaX * t);
    _target->setSkewY(_startY + _deltaY * t);
}

SkewBy* SkewBy::create(float duration, float deltaX, float deltaY) {
    return createRefWith<SkewBy>([&](SkewBy& s) {
        // The amounts are kept in fields of their own, and startWithTarget uses them as the deltas
        // directly.
        s._byX = deltaX;
        s._byY = deltaY;
        return s.SkewTo::initWithDuration(duration, deltaX, deltaY);
    });
}

SkewBy* SkewBy::clone() const {
    return create(_duration, _byX, _byY);
}
SkewBy* SkewBy::reverse() const {
    return create(_duration, -_byX, -_byY);
}

// Leaves out SkewTo's start, which would compute deltas towards an absolute goal and so undo the
// relative meaning.
void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    _deltaX = _byX;
    _deltaY = _byY;
}

// ---- Fades -------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createRefWith<FadeTo>([&](FadeTo& f) { return f.initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    _toOpacity = opacity;
    return ActionInterval::initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const {
    logAssert("FadeTo has no reverse");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fading begins at the opacity the node has now, so FadeIn does not first make it transparent.
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    float value = _fromOpacity + (static_cast<float>(_toOpacity) - _fromOpacity) * t;
    // An eased progress can overshoot, and without the clamp a value of 260 would wrap to 4 in a
    // byte. Rounding keeps the steps even where truncation would lag.
    _target->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0l, 255l)));
}

FadeIn* FadeIn::create(float duration) {
    return createRefWith<FadeIn>([&](FadeIn& f) { return f.initWithDuration(duration, 255); });
}
FadeIn* FadeIn::clone() const {
    return create(_duration);
}
// Fades to fully transparent, not back to the opacity the node had before.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    return createRefWith<FadeOut>([&](FadeOut& f) { return f.initWithDuration(duration, 0); });
}
FadeOut* FadeOut::clone() const {
    return create(_duration);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

// ---- Tints -------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createRefWith<TintTo>([&](TintTo& a) { return a.initWithDuration(duration, color); });
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
    _to = color;
    return ActionInterval::initWithDuration(duration);
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

TintTo* TintTo::reverse() const {
    logAssert("TintTo has no reverse");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept for the whole run, so each update blends from the same colour and rounding errors do
    // not add up.
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    auto mix = [t](uint8_t a, uint8_t b) {
        // Going from 200 to 100 at half progress gives 150; the clamp handles an eased progress
        // outside 0..1.
        return static_cast<uint8_t>(std::clamp(std::lround(a + (static_cast<float>(b) - a) * t), 0l, 255l));
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

// Signed 16-bit amounts allow darkening and changes larger than one byte can hold.
TintBy* TintBy::create(float duration, int16_t red, int16_t green, int16_t blue) {
    return createRefWith<TintBy>([&](TintBy& a) { return a.initWithDuration(duration, red, green, blue); });
}

bool TintBy::initWithDuration(float duration, int16_t red, int16_t green, int16_t blue) {
    _deltaR = red;
    _deltaG = green;
    _deltaB = blue;
    return ActionInterval::initWithDuration(duration);
}

TintBy* TintBy::clone() const {
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const {
    // Negating promotes to int, hence the casts back.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Color3B c = target->getColor();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

void TintBy::update(float t) {
    if (!_target) return;
    auto at = [t](int16_t from, int16_t delta) {
        // Computed from the starting colour, so clamping in one frame does not affect the next.
        // From 200 with +100 a channel stays at 255 from about t = 0.55 on; the reverse then ends
        // at 155, not 200.
        return static_cast<uint8_t>(std::clamp(std::lround(from + delta * t), 0l, 255l));
    };
    _target->setColor(Color3B(at(_fromR, _deltaR), at(_fromG, _deltaG), at(_fromB, _deltaB)));
}

// ---- Bézier ------------------------------------------------------------------------------

namespace {
// Cubic Bézier in one coordinate: a and d are the end points, b and c the control points. BezierBy
// calls it once for each axis with a = 0, since its points are offsets from the start.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createRefWith<BezierBy>([&](BezierBy& b) { return b.initWithDuration(duration, config); });
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    _config = config;
    return ActionInterval::initWithDuration(duration);
}

BezierBy* BezierBy::clone() const {
    return create(_duration, _config);
}

// Measures the points from the old end and swaps the controls. On one axis, controls 20 and 80
// with end 100 become controls -20 and -80 with end -100.
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target) return;
    Vec2 offset(bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t),
                bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t));
    Vec2 current = _target->getPosition();
    // Takes over outside movement as MoveBy does, so the curve can be combined with other moves.
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + offset;
    _target->setPosition(next);
    _previousPosition = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createRefWith<BezierTo>([&](BezierTo& b) { return b.initWithDuration(duration, config); });
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    _toConfig = config;
    return ActionInterval::initWithDuration(duration);
}

BezierTo* BezierTo::clone() const {
    return create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const {
    logAssert("BezierTo has no reverse");
    return nullptr;
}

// The absolute points stay untouched in _toConfig, and the offsets are worked out afresh at each
// start. Converting them in place would make a second run subtract the start position twice.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 start = target->getPosition();
    _config.controlPoint_1 = _toConfig.controlPoint_1 - start;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - start;
    _config.endPosition = _toConfig.endPosition - start;
}

// ---- TargetedAction ----------------------------------------------------------------------

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createRefWith<TargetedAction>([&](TargetedAction& a) { return a.initWithTarget(target, action); });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return false;
    // The reference keeps the node alive for as long as this action exists, even if it leaves its
    // parent.
    target->retain();
    action->retain();
    _forcedTarget = target;
    _action = action;
    return ActionInterval::initWithDuration(action->getDuration());
}

TargetedAction::~TargetedAction() {
    if (_forcedTarget) _forcedTarget->release();
    if (_action) _action->release();
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same node; only the action is cloned.
    return create(_forcedTarget, _action->clone());
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = _action->reverse();
    return r ? create(_forcedTarget, r) : nullptr;
}

// The node given here becomes this action's own target, while the inner action runs on the node
// fixed at creation.
void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    if (_action->getTarget()) _action->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    // An inner action that has stopped itself is skipped, though this one keeps running to its
    // full duration.
    if (_action->getTarget()) _action->update(t);
}

} // namespace stage
