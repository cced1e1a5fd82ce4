/*
 * Offers the same easings in two forms. ActionEase keeps the curve as a value beside one
 * parameter, which suits a choice made at run time; the Ease template fixes the curve in the type
 * and adds just creation and cloning. Start, stop, update and reverse are shared through the base,
 * and the curves themselves are plain functions of progress that hold no state.
 */
#pragma once
// Easing wrappers: run an inner interval action with its progress reshaped.

#include "stage/actions/ActionInterval.h"

namespace stage {

namespace tween {
float easeIn(float t, float rate);
float easeOut(float t, float rate);
// 0.5 (2t)^rate below the middle, 1 - 0.5 (2 - 2t)^rate above it.
float easeInOut(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
} // namespace tween

// The kind selects the curve, and Ease turns it into a type. A new kind whose parameter should not
// default to 2 also needs a case in Ease::defaultParameter.
enum class EaseKind {
    In,
    Out,
    InOut,
    SineIn,
    SineOut,
    SineInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
};

// Base of every easing: forwards start and stop to the inner action.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    ActionInterval* getInnerAction() const { return _inner; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override;
    // Ease does not override this, so reversing a named easing gives a pointer typed ActionEase,
    // not the named type.
    ActionEase* reverse() const override;

    EaseKind getKind() const { return _kind; }
    // The rate of In/Out/InOut, the period of the elastic kinds.
    float getParameter() const { return _parameter; }
    // Takes progress alone, because the curve and its parameter come from the fields set at
    // initialisation.
    float ease(float t) const;

    // Unlike the one-argument create of Ease, this form has no default: the caller must pass a
    // parameter that fits the kind.
    static ActionEase* create(EaseKind kind, ActionInterval* action, float parameter);

protected:
    ActionEase() = default;
    bool initWithAction(EaseKind kind, ActionInterval* action, float parameter);

    ActionInterval* _inner = nullptr;
    EaseKind _kind = EaseKind::In;
    float _parameter = 0.0f;
};

// One named type per easing, so callers write EaseInOut::create(action, 2).
template <EaseKind K> class Ease : public ActionEase {
public:
    static Ease* create(ActionInterval* action) { return create(action, defaultParameter()); }
    static Ease* create(ActionInterval* action, float parameter) {
        // K comes from the type, so a caller cannot pass a kind that contradicts the class.
        return createRefWith<Ease>([&](Ease& e) { return e.initWithAction(K, action, parameter); });
    }
    Ease* clone() const override;

    // For kinds whose curve takes no parameter, the 2 is merely carried along. For InOut it is the
    // rate: progress 0.25 becomes 0.5 * 0.5^2 = 0.125, and 0.75 becomes 1 - 0.125 = 0.875.
    static constexpr float defaultParameter() {
        return (K == EaseKind::ElasticInOut)                             ? 0.45f
               : (K == EaseKind::ElasticIn || K == EaseKind::ElasticOut) ? 0.3f
                                                                         : 2.0f;
    }
};

// The inner action is cloned too, because it holds running state that two easings must not share.
// _parameter is passed explicitly; the one-argument create would turn an EaseIn of rate 3 into one
// of rate 2. Gives null when there is no inner action.
template <EaseKind K> Ease<K>* Ease<K>::clone() const {
    return _inner ? create(_inner->clone(), _parameter) : nullptr;
}

using EaseIn = Ease<EaseKind::In>;
using EaseOut = Ease<EaseKind::Out>;
using EaseInOut = Ease<EaseKind::InOut>;
using EaseSineIn = Ease<EaseKind::SineIn>;
using EaseSineOut = Ease<EaseKind::SineOut>;
using EaseSineInOut = Ease<EaseKind::SineInOut>;
using EaseBackIn = Ease<EaseKind::BackIn>;
using EaseBackOut = Ease<EaseKind::BackOut>;
using EaseBackInOut = Ease<EaseKind::BackInOut>;
using EaseElasticIn = Ease<EaseKind::ElasticIn>;
using EaseElasticOut = Ease<EaseKind::ElasticOut>;
using EaseElasticInOut = Ease<EaseKind::ElasticInOut>;
using EaseBounceIn = Ease<EaseKind::BounceIn>;
using EaseBounceOut = Ease<EaseKind::BounceOut>;
using EaseBounceInOut = Ease<EaseKind::BounceInOut>;
using EaseExponentialIn = Ease<EaseKind::ExponentialIn>;
using EaseExponentialOut = Ease<EaseKind::ExponentialOut>;
using EaseExponentialInOut = Ease<EaseKind::ExponentialInOut>;
using EaseQuadraticActionIn = Ease<EaseKind::QuadIn>;
using EaseQuadraticActionOut = Ease<EaseKind::QuadOut>;
using EaseQuadraticActionInOut = Ease<EaseKind::QuadInOut>;
using EaseCubicActionIn = Ease<EaseKind::CubicIn>;
using EaseCubicActionOut = Ease<EaseKind::CubicOut>;
using EaseCubicActionInOut = Ease<EaseKind::CubicInOut>;

} // namespace stage
