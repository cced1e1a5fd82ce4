/*
 * Drags a target node with the finger and lets it glide on after release. initScroll has to name
 * the target and bounds first. Touch moves shift the node and note where and when the current
 * flick began; touch end turns that into a speed and a remaining distance per axis, which update
 * uses up step by step. A new touch ends the glide. Direction 1 means growing coordinates with a
 * positive remaining distance, 0 means shrinking ones with a negative distance.
 */
#include "Utils/ORVScroll.h"

#include "stage/core/Clock.h"
#include "stage/core/Touch.h"

#include <cfloat>
#include <cmath>

using namespace stage;

ORVScroll* ORVScroll::s_instance = nullptr;

ORVScroll* ORVScroll::sharedORVScroll() {
    if (!s_instance) {
        // The reference from new belongs to s_instance until destroyInstance releases it.
        s_instance = new ORVScroll();
        s_instance->init();
    }
    return s_instance;
}

void ORVScroll::destroyInstance() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

void ORVScroll::initScroll(float x0, float x1, float y0, float y1, float f, Node* node) {
    if (node != target.get()) {
        gliding = false;
        stepX = stepY = 0;
        forgetFlick();
    }
    minX = x0;
    maxX = x1;
    minY = y0;
    maxY = y1;
    friction = f;
    target = node;
    scrollsY = minY != 0 || maxY != 0;
    scrollsX = minX != 0 || maxX != 0;
}

void ORVScroll::forgetFlick() {
    lastDeltaX = lastDeltaY = 0;
    // A start of 0 means "no flick noted", which makes trackFlick begin afresh at the next move.
    flickStartX = flickStartY = 0;
    flickStartTimeX = flickStartTimeY = 0;
}

bool ORVScroll::onTouchBegan(Touch*, Event*) {
    gliding = false;
    stepX = stepY = 0;
    return true;
}

void ORVScroll::trackFlick(float delta, float location, float& lastDelta, float& flickStart,
                           int64_t& startTime) {
    // Restart when the finger turns, or whenever the move is small while the recorded one was not
    // a fast move towards smaller coordinates.
    if (flickStart == 0 || (delta > 0 && lastDelta < 0) || (delta < 3 && lastDelta > -3)) {
        // Steps of -10, -8 and 4, for example: the first starts a flick, the second keeps its
        // start, and the third turns round and starts a new one.
        lastDelta = delta;
        // This is the finger's place after the step, so the flick's distance leaves out the step
        // that started it.
        flickStart = location;
        startTime = Clock::nowMilliseconds();
    }
}

void ORVScroll::onTouchMoved(Touch* touch, Event*) {
    Node* node = target.get();
    if (!node) return;
    const Vec2 d = touch->getLocation() - touch->getPreviousLocation();
    // Built on the node's current, already limited position: a drag past a bound is not stored up,
    // and the node follows at once when the finger turns back.
    const Vec2 p = node->getPosition() + d;
    if (scrollsY) {
        node->setPositionY(p.y < minY ? minY : p.y > maxY ? maxY : p.y);
        trackFlick(d.y, touch->getLocation().y, lastDeltaY, flickStartY, flickStartTimeY);
    }
    if (scrollsX) {
        node->setPositionX(p.x < minX ? minX : p.x > maxX ? maxX : p.x);
        trackFlick(d.x, touch->getLocation().x, lastDeltaX, flickStartX, flickStartTimeX);
    }
}

void ORVScroll::onTouchEnded(Touch* touch, Event*) {
    // A touch that noted no move on a scrolling axis, such as a tap, starts no glide.
    if (flickStartX == 0 && flickStartY == 0) return;
    const int64_t now = Clock::nowMilliseconds();
    int64_t tx = now - flickStartTimeX, ty = now - flickStartTimeY;
    // A flick that starts and ends within the same millisecond counts as 20 ms, which avoids
    // dividing by zero.
    if (tx == 0) tx = 20;
    if (ty == 0) ty = 20;
    const float dx = touch->getLocation().x - flickStartX;
    const float dy = touch->getLocation().y - flickStartY;
    // A flick of 100 in 200 ms gives a speed of 350 and, below, a remaining distance of 175.
    const float vx = dx == 0 ? 0 : dx / static_cast<float>(tx) * 700;
    const float vy = dy == 0 ? 0 : dy / static_cast<float>(ty) * 700;
    flickStartX = flickStartY = 0;
    speedX = std::fabs(vx);
    speedY = std::fabs(vy);
    remainingX = speedX / 2;
    remainingY = speedY / 2;
    // With dx 0 the old direction stays, which does not matter: speed and distance are 0, so
    // advance reports the axis done at once.
    if (dx > 0) directionX = 1;
    if (dx < 0) {
        directionX = 0;
        remainingX = -remainingX;
    }
    if (dy > 0) directionY = 1;
    if (dy < 0) {
        directionY = 0;
        remainingY = -remainingY;
    }
    gliding = true;
}

namespace {
// One axis of a glide step: the step limited to what remains; true when the axis is done.
bool advance(int direction, float& remaining, float& step, float& sign) {
    if (direction == 0) {
        sign = -1;
        // The step is a positive size and remaining is negative here: -10 with step 4 leaves -6,
        // while -3 with step 5 shortens the step to 3 and ends the axis.
        if (remaining + step >= 0) {
            step = -remaining;
            remaining = 0;
            return true;
        }
        remaining += step;
        return false;
    }
    sign = 1;
    if (remaining - step <= 0) {
        step = remaining;
        remaining = 0;
        return true;
    }
    remaining -= step;
    return false;
}
} // namespace

void ORVScroll::update(float dt) {
    if (!gliding) return;
    if (remainingX > FLT_MAX && remainingY > FLT_MAX) return;
    Node* node = target.get();
    if (!node) return;
    // Uses the speed before this call's decay: 350 with dt 0.02 and friction 1 gives a step of 7,
    // then the speed drops by 5 % to 332.5.
    stepX = speedX * dt * friction;
    stepY = speedY * dt * friction;
    bool slowing = false;
    if (speedX > 1) {
        speedX = static_cast<float>(speedX - speedX * 0.05);
        slowing = true;
    }
    if (speedY > 1) {
        speedY = static_cast<float>(speedY - speedY * 0.05);
        slowing = true;
    }
    // Once neither speed is above 1 the glide ends, but the rest of this call still makes one last
    // step.
    if (!slowing) gliding = false;
    float signX = 1, signY = 1;
    const bool doneX = advance(directionX, remainingX, stepX, signX);
    const bool doneY = advance(directionY, remainingY, stepY, signY);
    if (doneX && doneY) gliding = false;

    const Vec2 from = node->getPosition();
    const float nx = from.x + stepX * signX;
    const float ny = from.y + stepY * signY;
    // Reaching a bound ends the distance on that axis.
    auto bounded = [](float v, float lo, float hi, float& remaining) {
        // With an upper bound of 200, a position of 210 is set back to 200 and the distance
        // becomes 0, so the next advance reports this axis done.
        if (v < lo || v > hi) remaining = 0;
        return v < lo ? lo : v > hi ? hi : v;
    };
    if (scrollsY) node->setPositionY(bounded(ny, minY, maxY, remainingY));
    if (scrollsX) node->setPositionX(bounded(nx, minX, maxX, remainingX));
}
