/*
 * Reshapes the progress of an interval action. The tween functions map 0..1 to an eased value, and
 * ActionEase picks one by its kind and feeds the result to the inner action's update. The wrapper
 * keeps the clock; the inner action is started and stopped with it but is not stepped, so its own
 * elapsed time stays at zero.
 */
#include "stage/actions/ActionEase.h"

#include <cmath>

namespace stage {

namespace tween {

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float BACK = 1.70158f;

// Four parabolic arcs. The first rises from 0 to 1; the later ones dip to 0.75, 0.9375 and
// 0.984375, and the last returns to 1 at t = 1.
float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
} // namespace

// A rate of 2 turns 0.5 into 0.25, while easeOut, the inverse power, turns it into about 0.707.
float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
float easeOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}
// Each half is a power curve scaled to half height: with rate 2, 0.25 gives 0.125 and 0.75 gives
// 0.875.
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float sineEaseIn(float t) {
    return -1 * std::cos(t * PI / 2) + 1;
}
float sineEaseOut(float t) {
    return std::sin(t * PI / 2);
}
float sineEaseInOut(float t) {
    return -0.5f * (std::cos(PI * t) - 1);
}

// Dips below zero before rising, to about -0.1 near t = 0.42, so callers must accept values
// outside 0..1.
float backEaseIn(float t) {
    return t * t * ((BACK + 1) * t - BACK);
}
// The point mirror of backEaseIn, so it rises to about 1.1 before settling at 1.
float backEaseOut(float t) {
    t -= 1;
    return t * t * ((BACK + 1) * t + BACK) + 1;
}
float backEaseInOut(float t) {
    const float o = BACK * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

// The period is a divisor and must not be zero. The quarter-period shift s puts the sine at an
// extreme when the exponent is zero, which makes the curve arrive at exactly the end value.
float elasticEaseIn(float t, float period) {
    // The formula leaves a remainder of up to about 0.001 at t = 0, so both ends are returned as
    // they are.
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * PI * 2 / period);
}
float elasticEaseOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * PI * 2 / period) + 1;
}
float elasticEaseInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    float s = period / 4;
    // Centres the curve on zero: the midpoint t = 0.5 becomes 0 here and evaluates to 0.5.
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * PI * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * PI * 2 / period) * 0.5f + 1;
}

// Mirrors the bounce in both time and value, so the small bounces come first.
float bounceEaseIn(float t) {
    return 1 - bounceTime(1 - t);
}
float bounceEaseOut(float t) {
    return bounceTime(t);
}
// Plays the whole mirrored bounce in the first half and the whole normal bounce in the second,
// each at half height.
float bounceEaseInOut(float t) {
    if (t < 0.5f) return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

float expoEaseIn(float t) {
    // The power alone would give about 0.001 at zero, a small jump at the start.
    return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float expoEaseOut(float t) {
    // Without this case the curve would end near 0.999 and leave the target just short.
    return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float expoEaseInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float quadEaseIn(float t) {
    return t * t;
}
// Equals 1 - (1 - t)^2, so 0.5 gives 0.75.
float quadEaseOut(float t) {
    return -t * (t - 2);
}
float quadEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    --t;
    return -0.5f * (t * (t - 2) - 1);
}

float cubicEaseIn(float t) {
    return t * t * t;
}
float cubicEaseOut(float t) {
    t -= 1;
    return t * t * t + 1;
}
// Both halves meet at 0.5; an input of 0.75 becomes -0.5 after the shifts and gives 0.9375.
float cubicEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

} // namespace tween

// The only failing input is a null action; the new object is then deleted and null returned.
ActionEase* ActionEase::create(EaseKind kind, ActionInterval* action, float parameter) {
    auto* ease = new ActionEase();
    if (ease->initWithAction(kind, action, parameter)) {
        ease->autorelease();
        return ease;
    }
    delete ease;
    return nullptr;
}

bool ActionEase::initWithAction(EaseKind kind, ActionInterval* action, float parameter) {
    if (!action) return false;
    action->retain();
    _inner = action;
    _kind = kind;
    _parameter = parameter;
    // The duration is read once here, so a later change to the inner action's duration is not
    // followed.
    return ActionInterval::initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action may have ended its own run already, in which case it has no target left to
    // stop.
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Back and elastic kinds can pass values below 0 or above 1, so the inner action may be driven
    // past its end points.
    if (_inner->getTarget()) _inner->update(ease(t));
}

ActionEase* ActionEase::clone() const {
    return create(_kind, _inner->clone(), _parameter);
}

// Backwards, a slow start becomes a slow finish, so In and Out kinds swap. The InOut kinds are
// symmetric and keep their kind through the default case. The parameter carries over unchanged.
ActionEase* ActionEase::reverse() const {
    ActionInterval* r = _inner->reverse();
    // An inner action without a reverse makes the eased action irreversible too.
    if (!r) return nullptr;
    EaseKind kind = _kind;
    switch (_kind) {
    case EaseKind::In:
        kind = EaseKind::Out;
        break;
    case EaseKind::Out:
        kind = EaseKind::In;
        break;
    case EaseKind::SineIn:
        kind = EaseKind::SineOut;
        break;
    case EaseKind::SineOut:
        kind = EaseKind::SineIn;
        break;
    case EaseKind::BackIn:
        kind = EaseKind::BackOut;
        break;
    case EaseKind::BackOut:
        kind = EaseKind::BackIn;
        break;
    case EaseKind::ElasticIn:
        kind = EaseKind::ElasticOut;
        break;
    case EaseKind::ElasticOut:
        kind = EaseKind::ElasticIn;
        break;
    case EaseKind::BounceIn:
        kind = EaseKind::BounceOut;
        break;
    case EaseKind::BounceOut:
        kind = EaseKind::BounceIn;
        break;
    case EaseKind::ExponentialIn:
        kind = EaseKind::ExponentialOut;
        break;
    case EaseKind::ExponentialOut:
        kind = EaseKind::ExponentialIn;
        break;
    case EaseKind::QuadIn:
        kind = EaseKind::QuadOut;
        break;
    case EaseKind::QuadOut:
        kind = EaseKind::QuadIn;
        break;
    case EaseKind::CubicIn:
        kind = EaseKind::CubicOut;
        break;
    case EaseKind::CubicOut:
        kind = EaseKind::CubicIn;
        break;
    default:
        break;
    }
    return create(kind, r, _parameter);
}

// The parameter serves as the rate for In, Out and InOut and as the period for the elastic kinds;
// the other kinds ignore it.
float ActionEase::ease(float t) const {
    using namespace tween;
    switch (_kind) {
    case EaseKind::In:
        return easeIn(t, _parameter);
    case EaseKind::Out:
        return easeOut(t, _parameter);
    case EaseKind::InOut:
        return easeInOut(t, _parameter);
    case EaseKind::SineIn:
        return sineEaseIn(t);
    case EaseKind::SineOut:
        return sineEaseOut(t);
    case EaseKind::SineInOut:
        return sineEaseInOut(t);
    case EaseKind::BackIn:
        return backEaseIn(t);
    case EaseKind::BackOut:
        return backEaseOut(t);
    case EaseKind::BackInOut:
        return backEaseInOut(t);
    case EaseKind::ElasticIn:
        return elasticEaseIn(t, _parameter);
    case EaseKind::ElasticOut:
        return elasticEaseOut(t, _parameter);
    case EaseKind::ElasticInOut:
        return elasticEaseInOut(t, _parameter);
    case EaseKind::BounceIn:
        return bounceEaseIn(t);
    case EaseKind::BounceOut:
        return bounceEaseOut(t);
    case EaseKind::BounceInOut:
        return bounceEaseInOut(t);
    case EaseKind::ExponentialIn:
        return expoEaseIn(t);
    case EaseKind::ExponentialOut:
        return expoEaseOut(t);
    case EaseKind::ExponentialInOut:
        return expoEaseInOut(t);
    case EaseKind::QuadIn:
        return quadEaseIn(t);
    case EaseKind::QuadOut:
        return quadEaseOut(t);
    case EaseKind::QuadInOut:
        return quadEaseInOut(t);
    case EaseKind::CubicIn:
        return cubicEaseIn(t);
    case EaseKind::CubicOut:
        return cubicEaseOut(t);
    case EaseKind::CubicInOut:
        return cubicEaseInOut(t);
    }
    // A kind outside the enum leaves progress linear.
    return t;
}

} // namespace stage
