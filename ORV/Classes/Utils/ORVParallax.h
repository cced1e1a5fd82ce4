#pragma once
// The earlier parallax container: as ORVParallax2, but it keeps skeletons and schedules nothing
// again when it takes its children over, uses their positions as offsets unchanged, tells
// ORVParallaxChild nodes of the layers, and holds the tilt back while a finger is down.

#include "Utils/ORVParallaxContainer.h"
#include "stage/loader/ClassReader.h"

class ORVParallax : public ORVParallaxContainer {
public:
    static ORVParallax* create();

    // False (logged) when it already ran.
    bool initWithRatios(std::vector<stage::Vec2> ratios, float maxRight, float maxLeft, float maxTop,
                        float maxBottom, bool invertX, bool invertY, float factor, float deadZone,
                        bool touchEnabled);

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    bool tiltAllowed = true;

protected:
    bool tiltAllowedNow() const override { return tiltAllowed; }
};

using ORVParallaxReader = stage::ClassReader<ORVParallax>;
