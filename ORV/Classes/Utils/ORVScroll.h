#pragma once
// The process-wide kinetic scroller: a page hands it its touches and calls its update every
// frame; it drags one target node inside a rectangle of allowed positions and lets it glide on
// after a flick, slower every frame. It is never part of a scene.

#include "stage/base/Ref.h"
#include "stage/nodes/Node.h"

#include <cstdint>

namespace stage {
class Event;
class Touch;
} // namespace stage

class ORVScroll : public stage::Node {
public:
    static ORVScroll* sharedORVScroll();
    // Tests only: the next sharedORVScroll() makes a fresh one.
    static void destroyInstance();

    // An axis whose two bounds are both 0 does not scroll. A new target also ends a glide and
    // forgets the flick; the same target keeps them.
    void initScroll(float minX, float maxX, float minY, float maxY, float friction, stage::Node* target);
    // Stops a glide at once.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    void onTouchMoved(stage::Touch* touch, stage::Event* event);
    // Starts the glide the flick asks for.
    void onTouchEnded(stage::Touch* touch, stage::Event* event);
    // One glide step; nothing unless gliding. The decay is per call, so the glide depends on
    // the frame rate.
    void update(float dt) override;

    stage::Node* getTarget() const { return target.get(); }

    bool gliding = false;
    float speedX = 0, speedY = 0;
    float remainingX = 0, remainingY = 0;
    int directionX = 0, directionY = 0;
    float stepX = 0, stepY = 0;
    float minY = 0, maxY = 0;
    float minX = 0, maxX = 0;
    float friction = 0;
    // Not owned; once the node is gone the scroller moves nothing.
    stage::WeakPtr<stage::Node> target;
    float lastDeltaX = 0, flickStartX = 0;
    float lastDeltaY = 0, flickStartY = 0;
    int64_t flickStartTimeX = 0, flickStartTimeY = 0;
    bool scrollsY = false, scrollsX = false;

private:
    ORVScroll() = default;
    static void trackFlick(float delta, float location, float& lastDelta, float& flickStart,
                           int64_t& startTime);
    void forgetFlick();

    static ORVScroll* s_instance;
};
