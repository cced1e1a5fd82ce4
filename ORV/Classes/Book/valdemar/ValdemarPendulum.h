#pragma once
// The swing and the pulsing light that pages 10 and 11 share.

#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/nodes/Node.h"

// To a and back to -a, 1.54 s a side, from the rotation the scene gives.
inline stage::Action* valdemarPendulumSwing(float a) {
    using namespace stage;
    return RepeatForever::create(
        Sequence::create({EaseInOut::create(RotateTo::create(1.5f, a), 2), DelayTime::create(0.04f),
                          EaseInOut::create(RotateTo::create(1.5f, -a), 2), DelayTime::create(0.04f)}));
}

// One side of the swing: 11 steps of depth up, 11 down (a repeat of 10 runs the selector 11 times).
template <class P> stage::Action* valdemarDepthPulse(P* page) {
    using namespace stage;
    auto* up = CallFunc::create([page] { page->schedule(scheduleSelector(&P::depthUp), 0.01f, 10, 0); });
    auto* down = CallFunc::create([page] { page->schedule(scheduleSelector(&P::depthDown), 0.01f, 10, 0); });
    return RepeatForever::create(Sequence::create(
        {DelayTime::create(0.65f), up, DelayTime::create(0.1f), down, DelayTime::create(0.79f)}));
}
