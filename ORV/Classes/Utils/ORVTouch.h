#pragma once
// Makes any node a touch target without subclassing it: an invisible child that listens to
// touches and reports those that hit the node it watches.

#include "stage/nodes/Node.h"

#include <functional>

namespace stage {
class Event;
class Touch;
} // namespace stage

class ORVTouch : public stage::Node {
public:
    using Listener = std::function<void(stage::Touch*, stage::Event*)>;

    static ORVTouch* create(stage::Node* node);
    bool init(stage::Node* node);

    // Began: only for a touch that starts on the watched node (it is then followed). Moved: while
    // the followed touch is on the node. Ended: wherever the followed touch lifts.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);

    void setOnTouchBeganEventListener(Listener listener) { onTouchBeganListener = std::move(listener); }
    void setOnTouchMovedEventListener(Listener listener) { onTouchMovedListener = std::move(listener); }
    void setOnTouchEndedEventListener(Listener listener) { onTouchEndedListener = std::move(listener); }
    void removeOnTouchMovedEventListener() { onTouchMovedListener = nullptr; }

    stage::Node* watchedNode = nullptr;
    Listener onTouchBeganListener;
    Listener onTouchMovedListener;
    Listener onTouchEndedListener;

private:
    bool hits(const stage::Touch* touch) const;
};
