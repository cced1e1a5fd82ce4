#pragma once
// The scene-graph node: transform, children, lifecycle hooks, actions, scheduling and drawing hooks.

#include "stage/base/Color.h"
#include "stage/base/Geometry.h"
#include "stage/base/Mat4.h"
#include "stage/base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stage {

class Action;
class ActionManager;
class Component;
class EventDispatcher;
class PhysicsBody;
class ProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// A per-frame or timed callback a node schedules on itself by member function.
using SEL_SCHEDULE = void (Ref::*)(float);

template <class T> SEL_SCHEDULE scheduleSelector(void (T::*method)(float)) {
    return static_cast<SEL_SCHEDULE>(method);
}

// Flags passed down visit(): which parts of the cached transforms must be recomputed.
enum : uint32_t {
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
    FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Default repeat count of schedule(): run until unscheduled.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- Tree --------------------------------------------------------------------------
    // Adding a node that already has a parent is refused (logged): nothing is re-parented silently.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    // The child getters are virtual, like the add and remove operations, so a container that
    // keeps its content in an inner node (a scroll view) can forward all of them. Drawing, touch
    // order and the node's own life cycle always walk the node's own children.
    virtual Node* getChildByTag(int tag) const;
    // Direct children only; null if absent.
    virtual Node* getChildByName(const std::string& name) const;
    template <class T> T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Children in insertion order; a z change never reorders this list.
    virtual const std::vector<Node*>& getChildren() const { return _children; }
    virtual std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // The scene this node belongs to, or null.
    Scene* getScene() const;

    // A removed node is released at the end of the frame, so one that is removed and added
    // again in the same frame survives.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Protected children: drawn and transformed like children, invisible to the public child API.
    virtual void addProtectedChild(Node* child, int localZOrder = 0, int tag = INVALID_TAG);
    Node* getProtectedChildByTag(int tag) const;
    const std::vector<Node*>& getProtectedChildren() const { return _protectedChildren; }
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeAllProtectedChildren();

    // Children in drawing order: by local z, then by insertion order.
    const std::vector<Node*>& getChildrenInDrawOrder();

    // ---- Identity ----------------------------------------------------------------------
    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    // The scene-file timeline binds its tracks by this tag.
    int getActionTag() const { return _actionTag; }
    void setActionTag(int tag) { _actionTag = tag; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }
    Ref* getUserObject() const { return _userObject; }
    void setUserObject(Ref* object);

    // ---- Transform ---------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Position as a fraction of the parent's content size (applied when set and by the layout pass).
    void setNormalizedPosition(const Vec2& position);
    virtual void setPositionZ(float z);
    float getPositionZ() const { return _positionZ; }

    // Normalised; any value, also outside 0..1.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (equal to y for uniform scales).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // Siblings draw by local z, then insertion order; z < 0 children draw before their parent.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Kept for callers that set it; drawing follows the local order within the tree.
    virtual void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }

    // Content rectangle through this node's transform, in the parent's space.
    virtual Rect getBoundingBox() const;

    virtual const Mat4& getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point rather than the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- Colour and opacity ------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    // Off by default: a node's opacity and colour do not reach its children unless switched on.
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // ---- Lifecycle ---------------------------------------------------------------------
    // Enters the children first, then resumes this node's actions, schedules and listeners.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // Pauses this node, then exits the children.
    virtual void onExit();
    // Stops the actions and unschedules every callback of this node and all its descendants.
    // Touch listeners stay; they are removed when the node is destroyed.
    virtual void cleanup();
    bool isRunning() const { return _running; }
    bool isTransitionFinished() const { return _transitionFinished; }

    // Freezes this node's actions, scheduled callbacks and scene-graph listeners. Does not cascade.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return _paused; }

    // ---- Scheduling --------------------------------------------------------------------
    // update(dt) every frame while running and not paused; lower priority runs first.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);

    // Runs every `interval` seconds (every frame for 0); `repeat` n gives n + 1 runs; the first
    // run comes `delay` seconds after scheduling, or one interval after it when delay is 0.
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    // Function callbacks keyed by name; scheduling a key again replaces the pending one.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // ---- Actions -----------------------------------------------------------------------
    // Never steps at once: the first step is on the next action tick. Waits while the node is
    // not running. Running an action that already runs is refused.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- Components --------------------------------------------------------------------
    bool addComponent(Component* component);
    Component* getComponent(const std::string& name) const;
    template <class T> T* getComponent() const {
        for (Component* c : _components)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    bool removeComponent(const std::string& name);
    void removeAllComponents();

    // ---- Physics -----------------------------------------------------------------------
    // The node and its body move together (see PhysicsBody). Retained; null detaches. A body
    // belongs to one node. It is simulated while the node runs in a physics scene; leaving the
    // scene takes it and its joints out of the world. Defined with the physics layer.
    virtual void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }

    // ---- Drawing -----------------------------------------------------------------------
    // Walks the subtree in drawing order, queueing draw commands into the renderer.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Queues this node's own content. The base node draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // The program state the node draws with, retained; null while it draws with its stock
    // program (the shared stock states are never handed out for writing).
    virtual void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return _programState; }
    // The transform of the last visit (node to world, as drawn).
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }
    // Changes whenever a visit computes the model-view transform anew, so drawing caches built
    // from it know when they are stale.
    uint32_t getModelViewSerial() const { return _modelViewSerial; }

    ActionManager* getActionManager() const;
    Scheduler* getScheduler() const;
    EventDispatcher* getEventDispatcher() const;

    // Insertion counter used for stable ordering among siblings of the same z.
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

protected:
    // The public children with z < 0, the protected ones with z < 0, draw(), then the other
    // protected and public children, under the transform that processParentFlags() computed; for
    // visit() overrides that wrap it.
    void visitChildrenAndDraw(Renderer* renderer, uint32_t flags);
    // Transform from the parent's transform and this node's own; also recomputes the flags.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void markTransformDirty();
    void markDrawOrderDirty() { _drawOrderDirty = true; }
    void sortProtectedChildren();
    void updateCascadeOpacity();
    void updateCascadeColor();
    void disableCascadeOpacity();
    void disableCascadeColor();
    void insertChild(Node* child, int z);
    // Enters every child of the list that is not running, also those added while it runs.
    void enterChildren(const std::vector<Node*>& children);
    void detachChild(Node* child, bool cleanup);
    void applyNormalizedPosition();

    std::vector<Node*> _children;
    std::vector<Node*> _protectedChildren;
    Node* _parent = nullptr;

    std::string _name;
    int _tag = INVALID_TAG;
    int _actionTag = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    bool _ignoreAnchorPointForPosition = false;
    Size _contentSize;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    bool _visible = true;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    bool _transformUpdated = true;
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    // The parent transform the model-view was computed under: a visit under the same one, with
    // nothing changed, keeps it.
    Mat4 _modelViewParent;
    uint32_t _modelViewSerial = 0;
    // The rotation's cosine and sine, computed when it is set.
    float _rotationCos = 1.0f;
    float _rotationSin = -0.0f; // sin(-0), as computed for a rotation of 0

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    bool _running = false;
    bool _transitionFinished = false;
    bool _paused = false;

    std::vector<Node*> _drawOrder;
    bool _drawOrderDirty = true;
    bool _protectedDirty = false;
    uint64_t _orderOfArrival = 0;

    std::vector<Component*> _components;
    ProgramState* _programState = nullptr;

    PhysicsBody* _physicsBody = nullptr;

private:
    // Join and leave the scene's physics world with the node (defined with the physics layer).
    void enterPhysicsWorld();
    void exitPhysicsWorld();
};

} // namespace stage
