/*
 * Provides a node sized to the window that can listen for touches. The touch setters record the
 * wanted state, and installTouchListener turns it into a listener whose callbacks forward to the
 * layer's own handlers. Changing a setting replaces the listener instead of altering it. The layer
 * holds its own reference besides registering the listener with the dispatcher, and gives up both
 * in the destructor.
 */
#include "stage/nodes/Layer.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"

namespace stage {

Layer* Layer::create() {
    return createRef<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    // The position then places the lower left corner, while scale and rotation still work around
    // the centre. In an 800 by 600 window the anchor lies at (400, 300), yet position (0, 0) fills
    // the window.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // The listener's callbacks hold a bare pointer to this layer, so it must be unregistered
    // before the layer's memory goes.
    if (_touchListener) {
        // The director may already be gone at program exit; asking for it would build a new one.
        if (Director::existingInstance()) getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
    }
}

void Layer::installTouchListener() {
    EventDispatcher* dispatcher = getEventDispatcher();
    if (_touchListener) {
        dispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    // The old listener is already gone at this point, so switching touches off needs no further
    // step.
    if (!_touchEnabled) return;
    if (_touchMode == TouchMode::ALL_AT_ONCE) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
            onTouchesCancelled(t, e);
        };
        _touchListener = listener;
    } else {
        auto* listener = EventListenerTouchOneByOne::create();
        // Swallowing is set only on a one-by-one listener; in ALL_AT_ONCE mode the flag is stored
        // but has no effect.
        listener->setSwallowTouches(_swallowsTouches);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = listener;
    }
    // This reference is the layer's own, so the pointer stays usable for the later removal
    // whatever the dispatcher does with its side.
    _touchListener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    installTouchListener();
}

void Layer::setTouchMode(TouchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    // While touches are off, the mode is only remembered, and the next setTouchEnabled(true)
    // builds the listener from it.
    if (_touchEnabled) installTouchListener();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (_swallowsTouches == swallows) return;
    _swallowsTouches = swallows;
    if (_touchEnabled) installTouchListener();
}

bool Layer::onTouchBegan(Touch*, Event*) {
    // Accepts each touch by default; the listener's callback returns this answer to its caller.
    return true;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

} // namespace stage
