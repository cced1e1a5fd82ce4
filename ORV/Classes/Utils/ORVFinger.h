#pragma once
// The swipe hint: a hand (the first child) fades in, sweeps left as a swipe would and fades
// away, over and over; after the third sweep the page turns forward by itself.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

class ORVFinger : public stage::Node {
public:
    static constexpr float WAIT = 5.0f;
    static constexpr float STEP = 0.5f;
    static constexpr float SWEEP = 900.0f;
    static constexpr int TURN_AFTER = 3;

    static ORVFinger* create();
    // The base enter; then the first child is the hand and its sweeps start.
    void onEnter() override;
    // Runs one sweep on the hand from where it is; its end starts the next one.
    void animate();

    stage::Node* hand = nullptr;
    int sweepCount = 0;
};

using ORVFingerReader = stage::ClassReader<ORVFinger>;
