#pragma once
// A draggable node whose body comes from the physics shape cache by name: the same finger pins as
// DraggableBox, a switch that stops it taking touches, and a callback for the contacts its body
// begins. The rope drags its links and head with it.

#include "Physics/DragFingers.h"
#include "stage/base/Ref.h"

#include <functional>
#include <string>

namespace stage {
class Event;
class EventListenerPhysicsContact;
class EventListenerTouchOneByOne;
class Node;
class PhysicsBody;
class PhysicsContact;
class Scene;
class Touch;
} // namespace stage

class ORVDraggableCustom : public stage::Ref {
public:
    using Listener = std::function<void()>;
    using ContactListener = std::function<void(stage::PhysicsContact& contact)>;

    // Null when the shape cache has no body of that name.
    static ORVDraggableCustom* create(stage::Node* node, const std::string& shapeName, stage::Scene* scene,
                                      float forceFactor, int priority);
    // Removes its touch and contact listeners and every finger still held.
    ~ORVDraggableCustom() override;

    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    // Also for a cancelled touch.
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);
    // Runs the contact callback when the node's body is one of the two; the contact always goes on.
    bool onContactBegin(stage::PhysicsContact& contact);

    void setOnTouchBeganEventListener(Listener listener) { onTouchBeganListener = std::move(listener); }
    void setOnTouchEndedEventListener(Listener listener) { onTouchEndedListener = std::move(listener); }
    void setOnContactBeginEventListener(ContactListener listener) {
        onContactBeginListener = std::move(listener);
    }
    void setCanDrag(bool can) { canDrag = can; }
    stage::PhysicsBody* getPhysicsBody() const;

    stage::Node* node = nullptr;
    stage::EventListenerTouchOneByOne* touchListener = nullptr;
    stage::EventListenerPhysicsContact* contactListener = nullptr;
    stage::Scene* scene = nullptr;
    bool canDrag = true;
    float forceFactor = 0.0f;
    int priority = 0;
    DragFingers fingerNodes;
    ContactListener onContactBeginListener;
    Listener onTouchBeganListener;
    Listener onTouchMovedListener;
    Listener onTouchEndedListener;

protected:
    stage::WeakPtr<stage::Node> alive;
    bool init(stage::Node* node, const std::string& shapeName, stage::Scene* scene, float forceFactor,
              int priority);
    void addEvents();
};
