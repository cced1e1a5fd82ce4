/*
 * Gives actions their default behaviour and adds Speed, which runs an interval action on scaled
 * time. Starting sets the target and stopping clears it, so a null target marks an action that is
 * not running.
 */
#include "stage/actions/Action.h"

#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"

namespace stage {

Action* Action::reverse() const {
    logAssert("this action has no reverse");
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    logAssert("this action has no reverse");
    return nullptr;
}

// ---- Speed -------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
    return createRefWith<Speed>([&](Speed& s) { return s.initWithAction(action, speed); });
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action) return false;
    // This reference is given back in the destructor, which also copes with a null inner action.
    action->retain();
    _inner = action;
    _speed = speed;
    return true;
}

Speed::~Speed() {
    if (_inner) _inner->release();
}

Speed* Speed::clone() const {
    return _inner ? create(_inner->clone(), _speed) : nullptr;
}

Speed* Speed::reverse() const {
    ActionInterval* reversed = _inner ? _inner->reverse() : nullptr;
    return reversed ? create(reversed, _speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    // An inner action that has already stopped has no target and must not be stopped twice.
    if (_inner->getTarget()) _inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a dt of 0.1 reaches the inner action as 0.2, so it finishes in half the time.
    _inner->step(dt * _speed);
}

bool Speed::isDone() const {
    return _inner->isDone();
}

} // namespace stage
