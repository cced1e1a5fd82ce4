/*
 * Gives actions without a length the same interface as timed ones, so both fit into sequences and
 * spawns. The base class handles starting, stepping and the finished flag, while each concrete
 * action puts its single effect in update.
 */
#pragma once
// Actions that act once, at their first step: calls, visibility, placement, removal.

#include "stage/actions/Action.h"
#include "stage/base/Vec.h"

#include <functional>

namespace stage {

class ActionInstant : public FiniteTimeAction {
public:
    // Completion is a flag and not a matter of elapsed time, as the duration is 0 unless someone
    // sets it.
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

protected:
    ActionInstant() = default;
    bool _done = false;
};

class CallFunc : public ActionInstant {
public:
    // Whatever the function captures by pointer or reference must outlive the action's last run.
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> _function;
};

// A call that receives the action's target.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> _function;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    // Returns the base type, which leaves room for a reverse of another class; Hide does the same.
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

// Declares no reverse of its own, so the one in ActionInstant applies.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 _position;
};

// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool _cleanup = true;
};

} // namespace stage
