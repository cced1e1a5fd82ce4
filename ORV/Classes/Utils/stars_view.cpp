/*
 * Scatters randomised, looping star skeletons over an area. Entering the scene picks the area, and
 * each later initStars call loads one skeleton, varies it and adds it to the view. Until the area
 * is known, a call adds no star.
 */
#include "Utils/stars_view.h"

#include "Utils/ORVSpine.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Log.h"
#include "stage/base/Random.h"

#include <cstdint>

using namespace stage;

namespace {
float u() {
    return static_cast<float>(Random::unit());
}
float between(float min, float max) {
    return min + u() * (max - min);
}
} // namespace

stars_view* stars_view::create() {
    return createRef<stars_view>();
}

bool stars_view::init() {
    return Node::init();
}

void stars_view::onEnter() {
    Node::onEnter();
    starArea = getChildren().empty() ? nullptr : getChildren()[0];
}

void stars_view::initStars(float minScale, float maxScale, float minSpeed, float maxSpeed, float minOpacity,
                           float maxOpacity) {
    skeleton::SkeletonAnimation* star = starArea ? ORVSpine::loadSpineNamed(STAR, 1.0f, "", "") : nullptr;
    if (!star) {
        // Set-up code may ask for many stars, so the failure is logged once per view.
        if (!_complained)
            log("stars_view '%s': %s; no stars", getName().c_str(),
                starArea ? "no star skeleton" : "not entered yet or no area child");
        _complained = true;
        return;
    }
    skeleton::TrackEntry* entry = star->setAnimation(0, ANIMATION, true);
    star->setScale(between(minScale, maxScale));
    const float speed = between(minSpeed, maxSpeed);
    const float start = u();
    if (entry) {
        entry->setTimeScale(speed);
        // Starting at a random fraction puts the stars out of step: 0.25 of a 4-second animation
        // starts at 1 second.
        entry->setTrackTime(start * entry->getAnimationEnd());
    }
    const long long opacity = static_cast<long long>(between(minOpacity, maxOpacity));
    // Going through an integer makes out-of-range opacities wrap predictably: 300 becomes 44.
    star->setOpacity(static_cast<uint8_t>(static_cast<unsigned long long>(opacity) % 256));
    const Vec2 at = starArea->getPosition();
    const Size area = starArea->getContentSize();
    const float x = u(), y = u();
    // The star becomes a child of the view, not of the area, so the area's position is added.
    star->setPosition(at.x + x * area.width, at.y + y * area.height);
    addChild(star);
}
