/*
 * Creates, copies and stores the callbacks of the listener kinds that the dispatcher serves.
 * One-by-one listeners also keep a list of claimed touches, which the dispatcher fills when a
 * touch begins and empties when it ends or is cancelled.
 */
#include "stage/core/EventListener.h"

#include "stage/core/Touch.h"

#include <algorithm>

namespace stage {

namespace {
// The new listener belongs to the autorelease pool, so it must be retained or registered before
// the pool drains.
template <class T> T* adopt(T* listener) {
    listener->autorelease();
    return listener;
}
} // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return adopt(new EventListenerTouchOneByOne());
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() {
    for (Touch* touch : _claimedTouches)
        touch->release();
}

// Claimed touches are not copied: the clone has not accepted them, and each claim owns a
// reference.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_swallowTouches = _swallowTouches;
    return copy;
}

// Refusing duplicates means one unclaim is enough. The reference keeps the touch's address from
// being reused while it is compared by pointer.
void EventListenerTouchOneByOne::claim(Touch* touch) {
    if (hasClaimed(touch)) return;
    touch->retain();
    _claimedTouches.push_back(touch);
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), touch) != _claimedTouches.end();
}

void EventListenerTouchOneByOne::unclaim(const Touch* touch) {
    auto it = std::find(_claimedTouches.begin(), _claimedTouches.end(), touch);
    if (it == _claimedTouches.end()) return;
    // The stored pointer is needed because the parameter is const and release is not called
    // through it.
    Touch* t = *it;
    _claimedTouches.erase(it);
    t->release();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return adopt(new EventListenerTouchAllAtOnce());
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* copy = create();
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return adopt(new EventListenerCustom(eventName, std::move(callback)));
}

EventListenerCustom* EventListenerCustom::clone() const {
    // The listener ID is the event name, so it can be passed back to create.
    return create(_listenerID, _callback);
}

void EventListenerCustom::invoke(EventCustom* event) const {
    // Calling an empty std::function would throw.
    if (_callback) _callback(event);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return adopt(new EventListenerKeyboard());
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace stage
