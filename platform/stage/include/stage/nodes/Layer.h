/*
 * Holds a layer's touch settings and one listener pointer, and offers a virtual callback for each
 * touch phase in two sets: one takes a single touch, the other a vector of them. Touch starts
 * disabled, so overriding a callback has no effect until setTouchEnabled(true) is called.
 */
#pragma once
// A full-screen node that can receive touches through overridable callbacks.

#include "stage/nodes/Node.h"

#include <vector>

namespace stage {

class Event;
class EventListener;
class Touch;

class Layer : public Node {
public:
    enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

    Layer() = default;
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Installs (or removes) a scene-graph touch listener that calls the callbacks below.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return _swallowsTouches; }

    // The ONE_BY_ONE set. The mode starts as ALL_AT_ONCE, so a subclass that overrides just these
    // four must also call setTouchMode().
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    void installTouchListener();

    bool _touchEnabled = false;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
    // Null while no listener is installed. As a raw pointer, assigning or clearing it changes no
    // reference count by itself.
    EventListener* _touchListener = nullptr;
};

} // namespace stage
