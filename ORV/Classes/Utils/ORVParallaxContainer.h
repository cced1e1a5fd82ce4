#pragma once
// What the two parallax containers share: the parallax node that holds the layers, the bounds
// it moves in, the finger and tilt steps, and the tilt bridge. The containers differ in how
// they take their children over and when the tilt may act.

#include "Native/ORVGyroscope.h"
#include "stage/base/Vec.h"
#include "stage/nodes/Node.h"

#include <memory>
#include <vector>

namespace stage {
class Event;
class ParallaxNode;
class Touch;
} // namespace stage

class ORVParallaxContainer : public stage::Node {
public:
    ~ORVParallaxContainer() override;

    // The base hook, then tilt sensing stops.
    void onExitTransitionDidStart() override;
    // The base update, then the tilt step.
    void update(float dt) override;
    // The base set-up and one non-swallowing touch listener (began, moved, ended; no cancel).
    bool init() override;

    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    // The finger step, twice per move event.
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);

    void setMultiplierXDevice(float multiplier) { multiplierXDevice = multiplier; }
    void setMultiplierYDevice(float multiplier) { multiplierYDevice = multiplier; }
    // These change the tilt's signs only; the finger keeps the signs the set-up chose.
    void setInvertXAxisDevice(bool invert) { axisSignXDevice = invert ? -1 : 1; }
    void setInvertYAxisDevice(bool invert) { axisSignYDevice = invert ? -1 : 1; }
    void setInvertFingerDirection(bool invert) { fingerDirection = invert ? -1 : 1; }
    void setMaxLeft(float value) { maxLeft = value; }
    void setMaxRight(float value) { maxRight = value; }
    void setMaxTop(float value) { maxTop = value; }
    void setMaxBottom(float value) { maxBottom = value; }

    // Moves the parallax node to `target` limited to the bounds, bounds included: x first, then y.
    void moveCheckingLimits(const stage::Vec2& target);
    void vibrateTo(const stage::Vec2& target) { moveCheckingLimits(target); }
    // The displacement a tilt asks for; a component not strictly beyond `deadZone` gives 0.
    stage::Vec2 movementFromDeviceRotation(const stage::Vec2& tilt) const;

    // Holds the layers once initWithRatios has run; null before.
    stage::ParallaxNode* parallaxNode = nullptr;
    bool enabled = true;
    float maxRight = 0;
    float maxLeft = 0;
    float maxTop = 0;
    float maxBottom = 0;
    int fingerSignX = 0;
    int fingerSignY = 0;
    float factor = 0;
    float deadZone = 0;
    float multiplierXDevice = 10;
    float multiplierYDevice = 10;
    int axisSignXDevice = 0;
    int axisSignYDevice = 0;
    int fingerDirection = 0;
    bool touchEnabled = false;
    // Made and started by initWithRatios; freed with the container.
    std::unique_ptr<ORVGyroscope> gyroscope;

protected:
    ORVParallaxContainer() = default;

    // The first half of the set-up with ratios: false (logged) when it already ran. Starts the
    // tilt bridge, stores the bounds and signs and makes the parallax node.
    bool beginSetUp(float maxRight, float maxLeft, float maxTop, float maxBottom, bool invertX, bool invertY,
                    float factor, float deadZone, bool touchEnabled);
    // The ratio of child i; children beyond the list keep still with (0, 0) (logged once).
    stage::Vec2 ratioFor(const std::vector<stage::Vec2>& ratios, std::size_t i, std::size_t children) const;
    // Whether the tilt step may run this frame.
    virtual bool tiltAllowedNow() const { return true; }

private:
    void fingerStep(const stage::Touch* touch);
};
