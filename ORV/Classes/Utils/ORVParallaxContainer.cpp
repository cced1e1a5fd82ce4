/*
 * Turns finger moves and device tilt into displacements of one parallax node. Both paths add their
 * displacement to the node's current position and pass the sum to moveCheckingLimits, which keeps
 * it inside the bounds. Until beginSetUp has made the node and the tilt bridge, both paths do
 * nothing.
 */
#include "Utils/ORVParallaxContainer.h"

#include "Utils/ORVSingleTouch.h"
#include "stage/base/Log.h"
#include "stage/core/Touch.h"
#include "stage/nodes/ParallaxNode.h"

#include <cmath>

using namespace stage;

ORVParallaxContainer::~ORVParallaxContainer() = default;

bool ORVParallaxContainer::init() {
    if (!Node::init()) return false;
    installSingleTouchListener(this);
    return true;
}

void ORVParallaxContainer::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    if (gyroscope) gyroscope->stopGyroscope();
}

void ORVParallaxContainer::update(float dt) {
    Node::update(dt);
    if (!enabled || !parallaxNode || !gyroscope || !tiltAllowedNow()) return;
    // The time step plays no part: a held tilt moves the node by the same amount every frame.
    moveCheckingLimits(parallaxNode->getPosition() + movementFromDeviceRotation(gyroscope->getData()));
}

bool ORVParallaxContainer::onTouchBegan(Touch*, Event*) {
    return true;
}

void ORVParallaxContainer::onTouchMoved(Touch* touch, Event*) {
    // Twice on purpose: the layer speeds of the book's pages are tuned to it.
    fingerStep(touch);
    fingerStep(touch);
}

void ORVParallaxContainer::onTouchEnded(Touch*, Event*) {}

void ORVParallaxContainer::fingerStep(const Touch* touch) {
    if (!enabled || !touchEnabled || !parallaxNode) return;
    Vec2 d = touch->getLocation() - touch->getPreviousLocation();
    d.x *= static_cast<float>(fingerSignX);
    d.y *= static_cast<float>(fingerSignY);
    // fingerDirection starts at 0, so the finger moves nothing until setInvertFingerDirection has
    // been called. With factor 0.5 and signs of 1, a drag of 10 gives 5 here and 10 for the whole
    // move event.
    moveCheckingLimits(parallaxNode->getPosition() + d * factor * static_cast<float>(fingerDirection));
}

void ORVParallaxContainer::moveCheckingLimits(const Vec2& target) {
    if (!parallaxNode) return;
    float x = target.x;
    // maxLeft and maxBottom are the lower limits. With maxLeft -100 and maxRight 100, a target x
    // of 120 becomes 100.
    if (x > maxRight) x = maxRight;
    if (x < maxLeft) x = maxLeft;
    float y = target.y;
    if (y > maxTop) y = maxTop;
    if (y < maxBottom) y = maxBottom;
    parallaxNode->setPosition(x, y);
}

Vec2 ORVParallaxContainer::movementFromDeviceRotation(const Vec2& tilt) const {
    Vec2 m;
    // With dead zone 0.1, sign 1, factor 2 and multiplier 10, a tilt of 0.2 gives 4, while exactly
    // 0.1 gives 0.
    if (std::abs(tilt.x) > deadZone)
        m.x = tilt.x * static_cast<float>(axisSignXDevice) * factor * multiplierXDevice;
    if (std::abs(tilt.y) > deadZone)
        m.y = tilt.y * static_cast<float>(axisSignYDevice) * factor * multiplierYDevice;
    return m;
}

bool ORVParallaxContainer::beginSetUp(float right, float left, float top, float bottom, bool invertX,
                                      bool invertY, float speed, float dead, bool touch) {
    // The parallax node doubles as the mark that the set-up ran, so it is made last, below.
    if (parallaxNode) {
        log("parallax container '%s': set up with ratios already; the second set-up is ignored",
            getName().c_str());
        return false;
    }
    gyroscope = std::make_unique<ORVGyroscope>();
    gyroscope->startGyroscope();
    maxRight = right;
    maxLeft = left;
    maxTop = top;
    maxBottom = bottom;
    fingerSignX = axisSignXDevice = invertX ? -1 : 1;
    fingerSignY = axisSignYDevice = invertY ? -1 : 1;
    factor = speed;
    deadZone = dead;
    touchEnabled = touch;
    parallaxNode = ParallaxNode::create();
    return true;
}

Vec2 ORVParallaxContainer::ratioFor(const std::vector<Vec2>& ratios, std::size_t i,
                                    std::size_t children) const {
    if (i < ratios.size()) return ratios[i];
    // Equality, not "at least", keeps this to one log line as callers count i upwards: with 3
    // ratios and 5 children it logs at i = 3 and stays quiet at 4.
    if (i == ratios.size())
        log("parallax container '%s': %zu children but %zu ratios; the children beyond keep still",
            getName().c_str(), children, ratios.size());
    return Vec2(0, 0);
}
