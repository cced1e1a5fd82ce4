/*
 * Implements actions that take effect in a single update. A step marks the action done and calls
 * update, where each subclass does its work; containers such as Sequence may call update directly
 * instead. Effects that need a node are skipped when the target is null.
 */
#include "stage/actions/ActionInstant.h"

#include "stage/nodes/Node.h"

namespace stage {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Lets the same object run again, for example inside a repeat.
    _done = false;
}

void ActionInstant::step(float) {
    // Must come before update: a callback may release this action, and writing the flag afterwards
    // would touch freed memory.
    _done = true;
    update(1.0f);
}

// By default the reverse is a plain copy, which repeats the effect and does not undo it; Show and
// Hide return each other instead.
ActionInstant* ActionInstant::reverse() const {
    return clone();
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createRefWith<CallFunc>([&](CallFunc& c) {
        c._function = std::move(function);
        return true;
    });
}
CallFunc* CallFunc::clone() const {
    return create(_function);
}
void CallFunc::update(float) {
    // An empty function is allowed and does nothing, whereas calling it would throw.
    if (_function) {
        // Copy: the call may release this action.
        auto function = _function;
        function();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createRefWith<CallFuncN>([&](CallFuncN& c) {
        c._function = std::move(function);
        return true;
    });
}
CallFuncN* CallFuncN::clone() const {
    return create(_function);
}
void CallFuncN::update(float) {
    if (_function && _target) {
        // Copied for the same reason as in CallFunc: the running function must outlive this
        // action.
        auto function = _function;
        function(_target);
    }
}

Show* Show::create() {
    return createRefWith<Show>([](Show&) { return true; });
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return createRefWith<Hide>([](Hide&) { return true; });
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return createRefWith<ToggleVisibility>([](ToggleVisibility&) { return true; });
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::update(float) {
    // Reads the visibility when it runs, not when it is created, so two toggles in a row cancel
    // out.
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
    return createRefWith<Place>([&](Place& p) {
        p._position = position;
        return true;
    });
}
Place* Place::clone() const {
    return create(_position);
}
void Place::update(float) {
    // Sets the position outright, so the previous one is not kept.
    if (_target) _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createRefWith<RemoveSelf>([&](RemoveSelf& r) {
        r._cleanup = cleanup;
        return true;
    });
}
RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}
// Removal can end the node's actions, this one included, so nothing here touches the action
// afterwards.
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

} // namespace stage
