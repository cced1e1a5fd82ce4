#pragma once
// The parallax container the book's pages use: set up with one ratio per child, it moves its
// children into a parallax node that the finger (and the tilt) shifts inside its bounds, each
// layer following at its own ratio.

#include "Utils/ORVParallaxContainer.h"
#include "stage/loader/ClassReader.h"

class ORVParallax2 : public ORVParallaxContainer {
public:
    static ORVParallax2* create();

    // Moves child i into the parallax node with z i, ratios[i] and an offset that keeps it where
    // the scene file put it; skeletons below the children go first and the children's updates
    // are scheduled again. False (logged) when it already ran.
    bool initWithRatios(std::vector<stage::Vec2> ratios, float maxRight, float maxLeft, float maxTop,
                        float maxBottom, bool invertX, bool invertY, float factor, float deadZone,
                        bool touchEnabled);

    void lookForSpines(stage::Node* node);
    void scheduleChildsUpdate(stage::Node* node);
};

using ORVParallax2Reader = stage::ClassReader<ORVParallax2>;
