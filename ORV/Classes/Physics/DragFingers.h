#pragma once
// The fingers of a drag through the physics world: one static finger body per touch, pinned to the
// dragged body with a limited force, and the rule that picks the body a touch may take.

#include "stage/base/Ref.h"
#include "stage/base/Vec.h"
#include "stage/core/EventListener.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace stage {
class Node;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class Scene;
} // namespace stage

class DragFingers {
public:
    // Bit of a body's tag that marks a body a finger may drag.
    static constexpr int DRAGGABLE_TAG = 0x80;

    DragFingers() : _nodes(10) {}
    ~DragFingers();
    DragFingers(const DragFingers&) = delete;
    DragFingers& operator=(const DragFingers&) = delete;

    // Marks the body draggable and gives it to the node, its rotation the node's.
    static void attachDraggableBody(stage::Node* node, stage::PhysicsBody* body);
    // Whether a touch may start a drag of the node: it runs, and neither it nor an ancestor is
    // paused (the menu pauses the page, but not the fixed-priority listeners of its drags).
    static bool canTake(const stage::Node* node);
    // True when the node of shape A's body lies above that of shape B's by local z order.
    static bool isAbove(stage::PhysicsShape* a, stage::PhysicsShape* b);
    // The body of the topmost draggable shape at the point, or null.
    static stage::PhysicsBody* topmostDraggable(stage::PhysicsWorld* world, const stage::Vec2& point);

    // The swallowing one-by-one listener of a draggable, at a fixed priority, calling its touch
    // operations; a cancelled touch ends like a lift. Retained for the draggable.
    template <class T> static stage::EventListenerTouchOneByOne* addTouchListener(T* owner, int priority) {
        auto* listener = stage::EventListenerTouchOneByOne::create();
        listener->retain();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [owner](stage::Touch* t, stage::Event* e) {
            return owner->onTouchBegan(t, e);
        };
        listener->onTouchMoved = [owner](stage::Touch* t, stage::Event* e) { owner->onTouchMoved(t, e); };
        listener->onTouchEnded = [owner](stage::Touch* t, stage::Event* e) { owner->onTouchEnded(t, e); };
        listener->onTouchCancelled = [owner](stage::Touch* t, stage::Event* e) { owner->onTouchEnded(t, e); };
        addFixed(listener, priority);
        return listener;
    }
    // Takes the listener off the dispatcher (when the engine still runs) and lets go of it.
    static void removeListener(stage::EventListener* listener);

    // The begin of a drag: when the topmost draggable body at the touch is the node's, runs
    // `began` and pins the body to a new finger with forceFactor times its mass. Returns whether
    // the touch is taken.
    bool take(stage::Touch* touch, stage::Node* node, stage::Scene* scene, float forceFactor,
              const std::function<void()>& began, int jointTag = 0);

    // A move of a touch: runs `moved`, then takes the touch's finger (if any) along.
    void follow(stage::Touch* touch, const std::function<void()>& moved);
    // An end (or cancel) of a touch: runs `ended`, then lifts the touch's finger (if any).
    void release(stage::Touch* touch, const std::function<void()>& ended);

    // A finger node with a static body of infinite mass at the point, added to the scene and pinned
    // to the body with the force limit; null when the pin cannot be made. A finger the id still
    // holds (its end was lost) is lifted first, so no finger body stays behind.
    stage::Node* press(int id, stage::Scene* scene, stage::PhysicsBody* body, const stage::Vec2& point,
                       float maxForce, int jointTag = 0);
    void move(int id, const stage::Vec2& point);
    // Removes the finger node from the scene; its body and pin leave the world with it.
    void lift(int id);
    void liftAll();

    bool holds(int id) const { return _nodes.count(id) != 0; }
    stage::Node* node(int id) const;
    std::size_t size() const { return _nodes.size(); }

private:
    static void addFixed(stage::EventListener* listener, int priority);
    std::unordered_map<int, stage::RefPtr<stage::Node>> _nodes;
};
