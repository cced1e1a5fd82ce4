#pragma once
// The one-touch-at-a-time listener the components install at set-up: not swallowing, with the
// node's scene-graph priority, calling the node's own began, moved and ended operations.

#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"

template <class T> stage::EventListenerTouchOneByOne* installSingleTouchListener(T* node) {
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [node](stage::Touch* t, stage::Event* e) { return node->onTouchBegan(t, e); };
    listener->onTouchMoved = [node](stage::Touch* t, stage::Event* e) { node->onTouchMoved(t, e); };
    listener->onTouchEnded = [node](stage::Touch* t, stage::Event* e) { node->onTouchEnded(t, e); };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}
