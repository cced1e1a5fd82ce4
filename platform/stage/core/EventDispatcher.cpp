/*
 * Delivers touch, custom and keyboard events to registered listeners in a fixed order of
 * precedence. Registration puts a listener in _listeners with one retained reference, and removal
 * takes both away. A dispatch first numbers the nodes of the running scene in draw order, then
 * picks the listeners whose ID matches, sorts them, and checks each again just before its
 * callback, because earlier callbacks may have paused, disabled or removed it. Touches take a
 * longer path: one-by-one listeners may claim a touch and swallow it, and all-at-once listeners
 * get what is left.
 */
#include "stage/core/EventDispatcher.h"

#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"

#include <algorithm>

namespace stage {

// A listener held elsewhere outlives the dispatcher, so its registered flag is cleared to let it
// be added again.
EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : _listeners) {
        listener->setRegistered(false);
        listener->release();
    }
    _listeners.clear();
}

// The registered flag keeps a listener in the list at most once, so the single erase and release
// in removeEventListener undo an add. A refused listener is neither retained nor numbered.
void EventDispatcher::addListener(EventListener* listener) {
    if (!listener || listener->isRegistered()) {
        if (listener) logAssert("EventDispatcher: the listener is already registered");
        return;
    }
    if (!listener->checkAvailable()) {
        logAssert("EventDispatcher: the listener has no callback");
        return;
    }
    listener->retain();
    listener->setRegistered(true);
    // The running number breaks ties in sortedListeners: at equal precedence, the listener added
    // earlier is called earlier.
    listener->setRegistrationOrder(_nextOrder++);
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    listener->setAssociatedNode(node);
    // Sorting by node depends on this zero, since a negative priority would rank the listener
    // ahead of the scene graph.
    listener->setFixedPriority(0);
    // Paused until the node runs; entering resumes it.
    listener->setPaused(!node->isRunning() || node->isPaused());
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        logAssert("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        fixedPriority = 1;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    // Pausing and resuming by target skip listeners without a node, so a fixed listener left
    // paused here could not be woken through them.
    listener->setPaused(false);
    addListener(listener);
}

// The listener comes back autoreleased and the dispatcher holds its own reference, so a caller
// that keeps the pointer past removal must retain it. Priority 1 places it after scene-graph
// listeners for the same event.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    // The listener leaves the list and has its state reset before the release, which may destroy
    // it. Once unregistered it fails isActive, so a listener removed from inside a callback gets
    // no further call from the dispatch under way.
    _listeners.erase(it);
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    listener->release();
}

namespace {
// Starts at the node itself, so a root counts as part of its own subtree.
bool isInSubtree(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}
} // namespace

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Matches are collected first because removeEventListener erases from _listeners, which would
    // invalidate the iterators of a loop running over it.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->getType() == type) doomed.push_back(l);
    for (EventListener* l : doomed)
        removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners) {
        const Node* node = l->getAssociatedNode();
        // Fixed-priority listeners have no node and are left alone here, whatever the target.
        if (node && (node == target || (recursive && isInSubtree(node, target)))) doomed.push_back(l);
    }
    for (EventListener* l : doomed)
        removeEventListener(l);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == eventName)
            doomed.push_back(l);
    for (EventListener* l : doomed)
        removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> doomed = _listeners;
    for (EventListener* l : doomed)
        removeEventListener(l);
}

// Touches only listeners already registered; one added later takes its paused state from the node
// when it is added.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : _listeners) {
        const Node* node = l->getAssociatedNode();
        if (node && (node == target || (recursive && isInSubtree(node, target)))) l->setPaused(true);
    }
}

// Clears the listener's own flag and nothing else. isActive also asks the node, so a resumed
// listener stays silent while its node is paused or not running.
void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    for (EventListener* l : _listeners) {
        const Node* node = l->getAssociatedNode();
        if (node && (node == target || (recursive && isInSubtree(node, target)))) l->setPaused(false);
    }
}

// Scene-graph listeners and the value 0 are ignored, which keeps the two kinds apart for sorting.
// A dispatch in progress keeps the order it has already computed.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (listener && !listener->getAssociatedNode() && fixedPriority != 0)
        listener->setFixedPriority(fixedPriority);
}

// Paused and disabled listeners count too, so true does not promise that an event would be
// delivered.
bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [&](const EventListener* l) { return l->getListenerID() == listenerID; });
}

// A null target matches the fixed-priority listeners, as they have no node. The returned pointers
// are not retained.
std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* target) const {
    std::vector<EventListener*> result;
    for (EventListener* l : _listeners)
        if (l->getAssociatedNode() == target) result.push_back(l);
    return result;
}

// Depends on _nodeOrder from the current dispatch, so computeSceneGraphOrder has to run first.
// Fixed-priority listeners are judged by their own flags alone.
bool EventDispatcher::isActive(const EventListener* listener) const {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    const Node* node = listener->getAssociatedNode();
    if (node) {
        if (!node->isRunning() || node->isPaused()) return false;
        if (!_nodeOrder.count(node)) return false; // not in the running scene
    }
    return true;
}

// Rebuilt for each dispatch, so nodes added, moved or reordered since the last event are taken
// into account. Without a running scene the map stays empty, and isActive then rejects every
// listener bound to a node.
void EventDispatcher::computeSceneGraphOrder() {
    _nodeOrder.clear();
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return;
    uint64_t index = 0;
    // Same order as drawing: children with z < 0, the node, then the rest.
    std::function<void(Node*)> walk = [&](Node* node) {
        std::vector<Node*> kids = node->getChildrenInDrawOrder();
        const auto& protectedKids = node->getProtectedChildren();
        kids.insert(kids.end(), protectedKids.begin(), protectedKids.end());
        // Stability matters at equal z: ordinary children were put in first, so they stay ahead of
        // protected ones.
        std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
            return a->getLocalZOrder() < b->getLocalZOrder();
        });
        std::size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
            walk(kids[i]);
        // For a parent with child A at z -1 and child B at z 0, A gets 0, the parent 1 and B 2.
        // Listeners are then asked in the order B, parent, A.
        _nodeOrder[node] = index++;
        for (; i < kids.size(); ++i)
            walk(kids[i]);
    };
    walk(scene);
}

// Builds a separate list, so callbacks can add or remove listeners without disturbing the loop
// over it. With fixed priorities -5, -1, 1 and 4 and nodes numbered 3 and 7, the order is -5, -1,
// node 7, node 3, 1, 4.
std::vector<EventListener*> EventDispatcher::sortedListeners(const std::string& listenerID) {
    std::vector<EventListener*> result;
    for (EventListener* l : _listeners)
        if (l->getListenerID() == listenerID && l->checkAvailable()) result.push_back(l);
    auto rank = [](const EventListener* l) -> int {
        return l->getFixedPriority() < 0 ? 0 : (l->getAssociatedNode() ? 1 : 2);
    };
    std::stable_sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        if (ra == 1) {
            auto ia = _nodeOrder.find(a->getAssociatedNode());
            auto ib = _nodeOrder.find(b->getAssociatedNode());
            // A node missing from the map counts as 0. This affects only its place in the list,
            // since isActive drops its listener before delivery.
            uint64_t oa = ia == _nodeOrder.end() ? 0 : ia->second;
            uint64_t ob = ib == _nodeOrder.end() ? 0 : ib->second;
            // Front-most (drawn last) first.
            if (oa != ob) return oa > ob;
            return a->getRegistrationOrder() < b->getRegistrationOrder();
        }
        if (a->getFixedPriority() != b->getFixedPriority())
            return a->getFixedPriority() < b->getFixedPriority();
        return a->getRegistrationOrder() < b->getRegistrationOrder();
    });
    return result;
}

// The extra references keep the listeners alive even if a callback removes them, which could
// otherwise leave dangling pointers in the list. The release loop covers the whole list, including
// listeners skipped after a stop, so the counts balance.
void EventDispatcher::dispatchToListeners(const std::vector<EventListener*>& listeners, Event* event,
                                          const std::function<void(EventListener*)>& deliver) {
    for (EventListener* l : listeners)
        l->retain();
    for (EventListener* l : listeners) {
        if (event->isStopped()) break;
        if (!isActive(l)) continue;
        event->setCurrentTarget(l->getAssociatedNode());
        deliver(l);
    }
    for (EventListener* l : listeners)
        l->release();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    ++_dispatching;
    event->retain();
    // Must come before the switch, because both the sorting and isActive read the node numbers.
    computeSceneGraphOrder();
    switch (event->getType()) {
    case Event::Type::TOUCH:
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        break;
    case Event::Type::CUSTOM: {
        auto* custom = static_cast<EventCustom*>(event);
        // The event name serves as the listener ID, so matching by ID finds the listeners for this
        // name.
        dispatchToListeners(sortedListeners(custom->getEventName()), event, [custom](EventListener* l) {
            static_cast<EventListenerCustom*>(l)->invoke(custom);
        });
        break;
    }
    case Event::Type::KEYBOARD: {
        auto* key = static_cast<EventKeyboard*>(event);
        dispatchToListeners(sortedListeners(EventListenerKeyboard::LISTENER_ID), event,
                            [key](EventListener* l) {
                                auto* k = static_cast<EventListenerKeyboard*>(l);
                                // Either callback may be unset; a listener with only one of them
                                // ignores the other half of the key stroke.
                                if (key->isPressed() && k->onKeyPressed)
                                    k->onKeyPressed(key->getKeyCode(), key);
                                if (!key->isPressed() && k->onKeyReleased)
                                    k->onKeyReleased(key->getKeyCode(), key);
                            });
        break;
    }
    }
    // An event that is kept after the dispatch must not go on pointing at a node that may be
    // destroyed.
    event->setCurrentTarget(nullptr);
    event->release();
    --_dispatching;
}

// Delivery is synchronous, so userData has to stay valid only until this returns, unless a
// listener keeps the event.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    auto* event = new EventCustom(eventName);
    event->setUserData(userData);
    dispatchEvent(event);
    event->release();
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    // While a transition runs no page hears touches.
    Scene* running = Director::getInstance()->getRunningScene();
    if (running && running->isTransition()) return;

    const std::vector<EventListener*> oneByOne = sortedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    const std::vector<EventListener*> allAtOnce = sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    const EventTouch::EventCode code = event->getEventCode();
    // A working copy from which swallowed touches are taken. The event's own list stays whole, so
    // the loop below can walk it while this one shrinks.
    std::vector<Touch*> remaining = event->getTouches();

    for (EventListener* l : oneByOne)
        l->retain();
    for (Touch* touch : event->getTouches()) {
        if (event->isStopped()) break;
        for (EventListener* base : oneByOne) {
            if (event->isStopped()) break;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            bool claimed = false;
            // Active listeners are asked in turn until one claims the touch and swallows it. A
            // listener that returns false, or has no onTouchBegan, hears nothing of the later
            // phases of this touch.
            if (code == EventTouch::EventCode::BEGAN) {
                if (!isActive(l)) continue;
                event->setCurrentTarget(l->getAssociatedNode());
                claimed = l->onTouchBegan && l->onTouchBegan(touch, event);
                // The callback may have removed its own listener, which then gets no later phase
                // in which to give the claim up.
                if (claimed && l->isRegistered()) l->claim(touch);
            } else if (l->hasClaimed(touch)) {
                claimed = true;
                // A claimer that is no longer active loses the touch silently.
                if (!isActive(l)) {
                    // A move keeps the claim, so a listener that becomes active again before the
                    // touch ends receives the rest. The continue also skips the swallow test,
                    // leaving the touch to the listeners behind.
                    if (code != EventTouch::EventCode::MOVED) l->unclaim(touch);
                    continue;
                }
                event->setCurrentTarget(l->getAssociatedNode());
                switch (code) {
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchMoved) l->onTouchMoved(touch, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    // The claim goes first, so a nested dispatch started by the callback no longer
                    // finds it. This drops the listener's reference, so the sender must hold the
                    // touch during the call, as GLView::dispatchTouches does.
                    l->unclaim(touch);
                    if (l->onTouchEnded) l->onTouchEnded(touch, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    l->unclaim(touch);
                    if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
                    break;
                default:
                    break;
                }
            }
            // With touches 1 and 2 down and a swallowing listener claiming 1, the later one-by-one
            // listeners see only 2, and so do the all-at-once ones. In later phases the claim
            // makes this test true again.
            if (claimed && l->isSwallowTouches()) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                break;
            }
        }
    }
    for (EventListener* l : oneByOne)
        l->release();

    if (event->isStopped() || remaining.empty() || allAtOnce.empty()) return;
    dispatchToListeners(allAtOnce, event, [&](EventListener* base) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
        switch (code) {
        case EventTouch::EventCode::BEGAN:
            if (l->onTouchesBegan) l->onTouchesBegan(remaining, event);
            break;
        case EventTouch::EventCode::MOVED:
            if (l->onTouchesMoved) l->onTouchesMoved(remaining, event);
            break;
        case EventTouch::EventCode::ENDED:
            if (l->onTouchesEnded) l->onTouchesEnded(remaining, event);
            break;
        case EventTouch::EventCode::CANCELLED:
            if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
            break;
        }
    });
}

} // namespace stage
