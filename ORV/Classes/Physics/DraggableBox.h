#pragma once
// Makes one node draggable with the finger in a physics scene: the node gets a box body, and every
// finger that holds it pins that body to a static finger body with a force limited by the body's
// mass, so the node trails the finger, swings about where it was taken and bumps into other bodies.

#include "Physics/DragFingers.h"
#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"

#include <functional>

namespace stage {
class Event;
class EventListenerTouchOneByOne;
class Node;
class PhysicsShape;
class Scene;
class Touch;
} // namespace stage

class DraggableBox : public stage::Ref {
public:
    using Listener = std::function<void()>;

    // The box is the node's content size (scaled, as every shape, by the node's scale in the scene).
    static DraggableBox* create(stage::Node* node, stage::Scene* scene, float forceFactor, int priority);
    static DraggableBox* create(stage::Node* node, const stage::Size& size, stage::Scene* scene,
                                float forceFactor, int priority);
    // Removes the listener and every finger still held, with its pin.
    ~DraggableBox() override;

    // Claims a touch whose topmost draggable body is this node's and pins the body to the finger.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    // Also for a cancelled touch: the finger goes with its pin.
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);

    // Began runs only for a touch this box claims; moved and ended for every move and end of one.
    void setOnTouchBeganEventListener(Listener listener) { onTouchBeganListener = std::move(listener); }
    void setOnTouchMovedEventListener(Listener listener) { onTouchMovedListener = std::move(listener); }
    void setOnTouchEndedEventListener(Listener listener) { onTouchEndedListener = std::move(listener); }

    // Ordering of the shapes under a finger: higher local z order of the body's node first.
    static bool cmd(stage::PhysicsShape* a, stage::PhysicsShape* b) { return DragFingers::isAbove(a, b); }

    float forceFactor = 0.0f;
    int priority = 0;
    stage::EventListenerTouchOneByOne* touchListener = nullptr;
    stage::Scene* scene = nullptr;
    stage::Node* node = nullptr;
    DragFingers fingerNodes;
    Listener onTouchBeganListener;
    Listener onTouchMovedListener;
    Listener onTouchEndedListener;

protected:
    // A node destroyed while the box lives (taken off its page) takes no more touches.
    stage::WeakPtr<stage::Node> alive;
    bool init(stage::Node* node, const stage::Size& size, stage::Scene* scene, float forceFactor,
              int priority);
    void addEvents();
};
