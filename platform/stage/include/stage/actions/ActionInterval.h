/*
 * Separates time from effect: step takes seconds, update takes progress from 0 to 1. Simple
 * actions note the target's state in startWithTarget and write to the target in update, so
 * starting must come before any update. Composite actions hold inner actions and pass starting,
 * stopping and progress on to them. The To variants know their end but not their distance until
 * they start, and several of them share update with a By variant for that reason.
 */
#pragma once
// Actions that take time: composition (sequence, spawn, repeat), movement, scaling, rotation,
// skew, fades, tints, Bézier paths, and running an action on another target.

#include "stage/actions/Action.h"
#include "stage/base/Color.h"
#include "stage/base/Vec.h"

#include <initializer_list>
#include <vector>

namespace stage {

// Base of the actions with a duration. Subclasses implement update(t); the custom actions of
// the book derive from it with initWithDuration.
class ActionInterval : public FiniteTimeAction {
public:
    // Not virtual: subclasses declare versions with more parameters, which hide this one.
    bool initWithDuration(float duration);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

    double getElapsed() const { return _elapsed; }
    bool isStarted() const { return _started; }

protected:
    ActionInterval() = default;
    // A double, because many small frame times are summed. At 1024 seconds neighbouring float
    // values are already about 0.0001 apart, and each addition would be rounded to that.
    double _elapsed = 0.0;
    bool _started = false;
};

// Runs its actions one after another; zero-duration ones run exactly once, in order.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Null entries (a trailing nullptr, for instance) are skipped.
    template <class... A> static Sequence* create(FiniteTimeAction* first, A... rest) {
        // The cast brings pointers of different classes, and nullptr, to one element type. It
        // would also accept an Action pointer without a check, so such an object must really be a
        // FiniteTimeAction. Passing a vector selects the overload above, so the template does not
        // call itself.
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Progress covers the whole sequence. With actions of 1 and 3 seconds, t = 0.5 is second 2,
    // which is one third of the way into the second action. A long frame can move t past several
    // actions in one call.
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<double> _starts;
    std::size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Spawn* create(FiniteTimeAction* first, A... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;
    // One entry for each action, since shorter ones end before the spawn does: with durations 1
    // and 4, the first is over at t = 0.25 while updates continue.
    std::vector<bool> _finished;
};

// Accepts any finite action, instant ones included, whereas RepeatForever requires an interval.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool initWithAction(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Progress spans all the runs: for a 2 second action repeated 3 times, t = 0.5 is second 3,
    // halfway through the second run.
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned _times = 0;
    unsigned _total = 0;
};

// Restarts its inner action each time it ends, carrying over the time left; never done.
// The inner action's own members are not reset between cycles.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Works on seconds and not on progress, because endless repetition has no total to take a
    // fraction of. If a 1 second inner action stands at 0.99 and the frame lasts 0.03, the 0.02
    // past its end goes to the next cycle, so the loop does not drift.
    void step(float dt) override;
    // It does not end by itself, so whoever runs it has to stop it.
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

// Has no effect on its target; the inherited clock alone makes it last, which gives a pause inside
// a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}
};

// Moves by a delta. Moves stack: other changes of the position during the move are kept.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _startPosition;
    // Where the last update left the target; any difference from its present position was made by
    // others. From 0 with a delta of 100, t = 0.25 gives 25. If other code then adds 10, that
    // shift is kept and t = 0.5 gives 60, not 50.
    Vec2 _previousPosition;
};

// Reuses MoveBy's update, so the delta has to be worked out from the target's position at the
// start: from x = 10 to x = 50 it is 40. As shifts made by others are kept, a push of 10 on the
// way makes it end at 60.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // Hides MoveBy's function of the same signature without overriding it. Called through a MoveBy
    // pointer, the vector would be taken as a delta.
    bool initWithDuration(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 _endPosition;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1, _deltaX = 0, _deltaY = 0;
};

// Inherits update from ScaleTo and replaces the start step, where the relative factors have to be
// turned into the start and delta values that update works with.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Rotates to an absolute angle (degrees, clockwise) the short way round from the current one.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // _diff is signed and takes the short way: from 350 to 10 it is 20, not -340, and from 10 to
    // 350 it is -20. From 0 to 360 nothing is left to turn, so full turns need RotateBy.
    float _dst = 0, _start = 0, _diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool initWithDuration(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _angle = 0, _start = 0;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    bool initWithDuration(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 0, _endY = 0, _startX = 0, _startY = 0, _deltaX = 0, _deltaY = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    // The requested amounts, held apart from the inherited end and delta fields, which describe a
    // run from one particular starting skew.
    float _byX = 0, _byY = 0;
};

// Fades from the target's opacity when the action starts.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _toOpacity = 255;
    // Compute the difference between the two in a signed type: fading from 255 to 55 is -200,
    // which would wrap to 56 in a uint8_t.
    uint8_t _fromOpacity = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // Typed as the common base because FadeIn and FadeOut are siblings, and neither could be
    // returned as the other.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, const Color3B& color);
    TintTo* clone() const override;
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t red, int16_t green, int16_t blue);
    bool initWithDuration(float duration, int16_t red, int16_t green, int16_t blue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // A channel can change by -255 to 255, a range that fits neither uint8_t nor int8_t.
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

// The end comes first, so a braced initialiser must list it before the control points. The curve's
// start is not stored: BezierBy reads the points as offsets from the target's position, BezierTo
// as absolute positions.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Cubic Bézier path relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    // The curve leaves from offset 0 and is pulled towards the control points without having to
    // touch them. At t = 0.5 they weigh 0.375 each and the end 0.125, so x values of 0, 100 and an
    // end of 100 give 50.
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

// Cubic Bézier path through absolute control points.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

private:
    // The absolute points stay here, while the inherited _config serves the relative path.
    // Starting at x = 10, an end at 110 corresponds to an offset of 100, and a restart from
    // elsewhere needs the absolute value again.
    BezierConfig _toConfig;
};

// Runs an action on another node than the one it is run on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    // The node passed in is the one the wrapper runs on; the inner action belongs to
    // _forcedTarget.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Node* getForcedTarget() const { return _forcedTarget; }

private:
    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

} // namespace stage
