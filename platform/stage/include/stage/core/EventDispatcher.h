#pragma once
// Delivers events to listeners in priority order: fixed priorities below 0 first, then
// scene-graph listeners front-most node first, then fixed priorities above 0.

#include "stage/base/Ref.h"
#include "stage/core/EventListener.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    // Active while the node runs and is not paused; removed when the node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Not tied to a node: active until removed explicitly. Priority 0 is reserved for the scene graph.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener at fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setPriority(EventListener* listener, int fixedPriority);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const std::string& listenerID) const;
    std::vector<EventListener*> getListenersForTarget(const Node* target) const;

private:
    std::vector<EventListener*> sortedListeners(const std::string& listenerID);
    bool isActive(const EventListener* listener) const;
    void dispatchTouchEvent(EventTouch* event);
    void dispatchToListeners(const std::vector<EventListener*>& listeners, Event* event,
                             const std::function<void(EventListener*)>& deliver);
    void addListener(EventListener* listener);
    void computeSceneGraphOrder();

    std::vector<EventListener*> _listeners;
    uint64_t _nextOrder = 0;
    bool _enabled = true;
    int _dispatching = 0;
    std::unordered_map<const Node*, uint64_t> _nodeOrder;
};

} // namespace stage
