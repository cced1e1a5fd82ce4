/*
 * Implements the scene tree: ownership of children, local transforms, inherited colour and
 * opacity, enter and exit callbacks, and drawing. Adding a child retains it, links it and, under a
 * running parent, enters it; detaching runs those steps backwards. Setters mostly mark state
 * dirty, and matrices and draw order are rebuilt when next read or visited. Timers, actions and
 * events live in services reached through the Director, keyed by the node, and are paused or
 * resumed as it leaves or enters. Protected children form a second list that the public lookups
 * and removals do not touch.
 */
#include "stage/nodes/Node.h"

#include "stage/actions/Action.h"
#include "stage/base/Log.h"
#include "stage/core/ActionManager.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/Scheduler.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Component.h"
#include "stage/nodes/Scene.h"
#include "stage/render/ProgramState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace stage {

namespace {
// Numbers start at 1 and are shared by the whole program, so they give the order of insertion even
// between nodes that come from different parents.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

const std::string UPDATE_KEY;

// Lower z comes first and equal z falls back to arrival: z -1 with arrival 9 precedes z 0 with
// arrival 5, which precedes z 0 with arrival 7.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}
} // namespace

Node* Node::create() {
    return createRef<Node>();
}

Node::Node() = default;

bool Node::init() {
    return true;
}

Node::~Node() {
    if (_programState) _programState->release();
    if (_physicsBody) Node::setPhysicsBody(nullptr);
    // The engine-wide services may already be gone at program exit.
    if (Director::existingInstance()) {
        // The services know this node by its address, and scheduled updates capture it as a bare
        // pointer, so its entries must go before the memory does.
        getEventDispatcher()->removeEventListenersForTarget(this);
        getActionManager()->removeAllActionsFromTarget(this);
        getScheduler()->unscheduleAllForTarget(this);
    }
    for (Component* c : _components) {
        // A component may be kept alive by someone else, so its link back to the dying node is cut
        // before the release. Unlike removeComponent, this path calls neither onExit nor onRemove.
        c->setOwner(nullptr);
        c->release();
    }
    for (Node* child : _children) {
        // Children can outlive the parent in the same way. They get no exit or cleanup calls here;
        // those come only from detachChild.
        child->_parent = nullptr;
        child->release();
    }
    for (Node* child : _protectedChildren) {
        child->_parent = nullptr;
        child->release();
    }
    if (_userObject) _userObject->release();
}

// ---- Services ------------------------------------------------------------------------------

ActionManager* Node::getActionManager() const {
    // getInstance builds a director when there is none, which is why the destructor checks
    // existingInstance before it uses these getters.
    return Director::getInstance()->getActionManager();
}
Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}
EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

// ---- Tree ----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Keeps the z order the child already has. Null is passed on so that insertChild reports it.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // The tag is set ahead of the insertion because insertChild may run the child's onEnter, where
    // code may already look the child up by tag.
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    // The checks come before any change, so a refused child leaves both nodes' links as they were.
    if (!child) {
        logAssert("Node::addChild: null child");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: '%s' already has a parent; not added to '%s'", child->_name.c_str(),
            _name.c_str());
        return;
    }
    // Walking up from this node also covers adding a node to itself. A cycle would make the loops
    // that climb through _parent, such as getScene, run forever.
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            logAssert("Node::addChild: a node cannot be added under itself");
            return;
        }
    }
    // This is the tree's reference; detachChild gives it back.
    child->retain();
    _children.push_back(child);
    child->_localZOrder = z;
    // A new number on each insertion puts a child that is removed and added again after its
    // siblings of equal z.
    child->_orderOfArrival = nextOrderOfArrival();
    child->_parent = this;
    child->markTransformDirty();
    _drawOrderDirty = true;

    // This has to follow the assignment of _parent, since a normalized position cannot be worked
    // out without a parent size.
    if (child->_usingNormalizedPosition) child->applyNormalizedPosition();
    // Passing 255, or white below, is the neutral factor: the child then shows its own value and
    // loses anything inherited from an earlier parent.
    if (_cascadeOpacityEnabled)
        child->updateDisplayedOpacity(_displayedOpacity);
    else
        child->updateDisplayedOpacity(255);
    if (_cascadeColorEnabled)
        child->updateDisplayedColor(_displayedColor);
    else
        child->updateDisplayedColor(Color3B::WHITE);

    // Entering comes last, so the child's onEnter finds its parent, order, opacity and colour in
    // place. If this node is not running, the child enters later with it.
    if (_running) {
        child->onEnter();
        // During a running transition the child gets this call later, when
        // onEnterTransitionDidFinish passes down the tree.
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

// Searches direct public children only, in the order they were added, and returns the first match
// when several share a tag.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

// Climbs to the root and returns null when that is not a Scene, as in a subtree not yet added to
// one. A scene finds itself.
Scene* Node::getScene() const {
    const Node* node = this;
    while (node->_parent)
        node = node->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!_parent) return;
    Node* parent = _parent;
    auto& protectedKids = parent->_protectedChildren;
    // A protected child is in the other list, where removeChild would not find it.
    if (std::find(protectedKids.begin(), protectedKids.end(), this) != protectedKids.end())
        parent->removeProtectedChild(this, cleanup);
    else
        parent->removeChild(this, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Callers take the child out of their list first, then come here to end its membership. The
    // child still has its _parent during the exit callbacks and cleanup, and loses it only
    // afterwards.
    child->retain(); // alive through its own exit callbacks
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and timers, which onExit has paused, and they go
    // on when it is added again and enters.
    if (cleanup) child->cleanup();
    child->_parent = nullptr;
    child->release();
    // The tree's reference goes at the end of the frame, so a node removed and added again in
    // the same frame survives.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Erased before the callbacks run, so an onExit that removes the same child again finds
    // nothing and returns.
    _children.erase(it);
    _drawOrderDirty = true;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The callbacks may change _children, so the loop runs over a list they cannot reach. A child
    // added from such a callback lands in the emptied member and stays.
    children.swap(_children);
    _drawOrderDirty = true;
    for (Node* child : children)
        detachChild(child, cleanup);
}

void Node::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    if (child->_parent) {
        log("Node::addProtectedChild: the node already has a parent");
        return;
    }
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            logAssert("Node::addProtectedChild: a node cannot be added under itself");
            return;
        }
    }
    child->retain();
    // Kept out of _children, so getChildByTag, getChildByName and removeAllChildren pass over it.
    // A node can thus own internal parts that its users do not remove by accident.
    _protectedChildren.push_back(child);
    child->_localZOrder = localZOrder;
    child->_tag = tag;
    child->_orderOfArrival = nextOrderOfArrival();
    child->_parent = this;
    child->markTransformDirty();
    _protectedDirty = true;
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_running) {
        child->onEnter();
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getProtectedChildByTag(int tag) const {
    for (Node* child : _protectedChildren)
        if (child->_tag == tag) return child;
    return nullptr;
}

void Node::removeProtectedChild(Node* child, bool cleanup) {
    auto it = std::find(_protectedChildren.begin(), _protectedChildren.end(), child);
    if (it == _protectedChildren.end()) return;
    _protectedChildren.erase(it);
    detachChild(child, cleanup);
}

void Node::removeAllProtectedChildren() {
    std::vector<Node*> children;
    children.swap(_protectedChildren);
    for (Node* child : children)
        detachChild(child, true);
}

const std::vector<Node*>& Node::getChildrenInDrawOrder() {
    // _children keeps insertion order and the sorted copy is rebuilt only when something changed.
    // Code that alters the list or a child's z must set the flag; the size check notices only a
    // changed count.
    if (_drawOrderDirty || _drawOrder.size() != _children.size()) {
        _drawOrder = _children;
        std::stable_sort(_drawOrder.begin(), _drawOrder.end(), drawsBefore);
        _drawOrderDirty = false;
    }
    return _drawOrder;
}

void Node::sortProtectedChildren() {
    if (!_protectedDirty) return;
    // Sorted in place, as there is no separate draw list here. Lookups by tag therefore go in draw
    // order after the first sort.
    std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(), drawsBefore);
    _protectedDirty = false;
}

void Node::setUserObject(Ref* object) {
    // Retaining first matters when the same object is set again: releasing it first could destroy
    // it if this node held the last reference.
    if (object) object->retain();
    if (_userObject) _userObject->release();
    _userObject = object;
}

// ---- Transform -----------------------------------------------------------------------------

void Node::markTransformDirty() {
    // The two flags have different readers. getNodeToParentTransform clears the first when it
    // rebuilds the matrix, and processParentFlags clears the second during a visit. With one flag,
    // asking for the matrix between a change and the next visit would hide the change from
    // drawing.
    _transformDirty = true;
    _transformUpdated = true;
}

void Node::setPosition(const Vec2& position) {
    // An equal position still has to go through when a normalized one is in force, because the
    // call also switches that mode off.
    if (_position == position && !_usingNormalizedPosition) return;
    _position = position;
    _usingNormalizedPosition = false;
    markTransformDirty();
}

void Node::setNormalizedPosition(const Vec2& position) {
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // Without a parent this does nothing yet, and insertChild applies the position once there is
    // one.
    applyNormalizedPosition();
}

void Node::applyNormalizedPosition() {
    if (!_parent) return;
    const Size& s = _parent->getContentSize();
    // The position is a fraction of the parent's size: (0.5, 0.25) in a parent of 400 by 200
    // becomes (200, 50).
    _position = Vec2(_normalizedPosition.x * s.width, _normalizedPosition.y * s.height);
    markTransformDirty();
}

void Node::setPositionZ(float z) {
    _positionZ = z;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    // The anchor is stored both as a fraction and in points, and the points must follow each
    // change of size or anchor, since the matrix is built from them.
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    _contentSizeDirty = true;
    markTransformDirty();
    // Children placed by fraction depend on this size and would otherwise stay where the old one
    // put them.
    for (Node* child : _children)
        if (child->_usingNormalizedPosition) child->applyNormalizedPosition();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}
void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float degrees) {
    if (degrees == _rotation) {
        markTransformDirty();
        return;
    }
    _rotation = degrees;
    // Clockwise degrees to a counter-clockwise angle.
    const float radians = -_rotation * static_cast<float>(M_PI) / 180.0f;
    // Sine and cosine are kept so that rebuilding the matrix after a mere move needs no
    // trigonometry. At 90 degrees they are 0 and -1, which turns the x axis to point down:
    // clockwise, with y upwards.
    _rotationCos = std::cos(radians);
    _rotationSin = std::sin(radians);
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    _skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    _skewY = degrees;
    markTransformDirty();
}

void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    _localZOrder = z;
    if (_parent) {
        // The node does not know which of the parent's lists it is in, so both are marked for
        // sorting.
        _parent->_drawOrderDirty = true;
        _parent->_protectedDirty = true;
    }
}

// Returns a cached matrix, rebuilt only after a change. A local point is moved by minus the
// anchor, skewed, scaled, rotated and finally moved to the position.
const Mat4& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;

    float x = _position.x, y = _position.y;
    // Shifts the target so that the position names the corner of the unscaled, unrotated node.
    // With the anchor at (50, 50) and position (10, 10), the anchor lands on (60, 60), and scaling
    // still spreads out from there.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const float c = _rotationCos, s = _rotationSin;

    Mat4& t = _transform;
    t = Mat4::IDENTITY;
    // Elements 0 and 1 are the image of the x axis, 4 and 5 that of the y axis, and 12 to 14 the
    // translation.
    t.m[0] = c * _scaleX;
    t.m[1] = s * _scaleX;
    t.m[4] = -s * _scaleY;
    t.m[5] = c * _scaleY;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = _positionZ;

    if (_skewX != 0 || _skewY != 0) {
        Mat4 skew;
        skew.m[1] = std::tan(_skewY * static_cast<float>(M_PI) / 180.0f);
        skew.m[4] = std::tan(_skewX * static_cast<float>(M_PI) / 180.0f);
        // With skew on the right it acts on local points before scale and rotation.
        t = t * skew;
    }
    if (!_anchorPointInPoints.isZero()) {
        const float ax = -_anchorPointInPoints.x, ay = -_anchorPointInPoints.y;
        // Puts the anchor exactly on the target point. With anchor (50, 50), scale 2 and position
        // (100, 100), the translation becomes 0 and local 50 maps to 100. It has to follow the
        // skew step because it uses the finished axis columns.
        t.m[12] += t.m[0] * ax + t.m[4] * ay;
        t.m[13] += t.m[1] * ax + t.m[5] * ay;
    }
    _transformDirty = false;
    return _transform;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    // Multiplies outwards, each parent on the left, up to the root. The product is not cached, so
    // a call costs one multiplication for each ancestor.
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the lower left corner: in a 100 by 100 node anchored in
    // the middle, the corner becomes (-50, -50).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    const Mat4& t = getNodeToParentTransform();
    // The box is in the parent's space and covers this node's own content size, not its children.
    // All four corners are needed because rotation or negative scale can make any of them the
    // extreme: a 100 by 100 node turned 45 degrees gets a box about 141 wide.
    const Vec2 corners[4] = {t.transformPoint(Vec2(0, 0)), t.transformPoint(Vec2(_contentSize.width, 0)),
                             t.transformPoint(Vec2(0, _contentSize.height)),
                             t.transformPoint(Vec2(_contentSize.width, _contentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- Colour and opacity --------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    // _realOpacity is what was asked for; _displayedOpacity is that value scaled by the ancestors
    // that cascade, and is what draw code uses. Both are kept so that a parent's fade can be
    // undone without loss.
    _realOpacity = opacity;
    _displayedOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Whole-number scaling, rounded down: 128 under a parent at 128 shows as 64, and a parent at
    // 255 changes nothing.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    // The descent stops at a node that does not cascade, so a fade above it reaches the node
    // itself but not its children.
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
        for (Node* child : _protectedChildren)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // The parent's value counts only when the parent cascades; otherwise the node is treated as if
    // it had an opaque one.
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // Children go back to their own opacity, and those that cascade pass the result further down.
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren)
        child->updateDisplayedOpacity(255);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    // The flag must change before the update, because updateDisplayedOpacity reads it to decide
    // whether to go on to the children.
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::setColor(const Color3B& color) {
    // Colour follows the same scheme as opacity, channel by channel, with white as the neutral
    // parent value.
    _realColor = color;
    _displayedColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                              static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                              static_cast<uint8_t>(_realColor.b * parentColor.b / 255));
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
        for (Node* child : _protectedChildren)
            child->updateDisplayedColor(_displayedColor);
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    _displayedColor = _realColor;
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

// ---- Lifecycle -----------------------------------------------------------------------------

void Node::enterChildren(const std::vector<Node*>& children) {
    // Children may be added or removed by their own onEnter: walk snapshots until no child that
    // joined meanwhile is left out. Each child is tried once, so an override that never calls the
    // base onEnter cannot loop.
    std::unordered_set<const Node*> tried;
    // The parameter refers to the live list, so each pass sees children added during the one
    // before. The loop ends with the first pass that finds no untried child.
    for (;;) {
        std::vector<Node*> pending;
        for (Node* child : children)
            if (!child->_running && tried.insert(child).second) pending.push_back(child);
        if (pending.empty()) return;
        // The whole batch is retained before the first onEnter, because one child's callback may
        // remove and free another that is still waiting.
        for (Node* child : pending)
            child->retain();
        for (Node* child : pending) {
            // Checked again at its turn: an earlier sibling's callback may have removed this child
            // or already brought it in.
            if (child->_parent == this && !child->_running) child->onEnter();
            child->release();
        }
    }
}

void Node::onEnter() {
    // Overrides have to call this base version, or the node never counts as running. Children
    // enter first, while _running is still false, so one added meanwhile is not entered by
    // insertChild but picked up by enterChildren.
    _transitionFinished = false;
    enterChildren(_protectedChildren);
    enterChildren(_children);
    for (Component* c : std::vector<Component*>(_components))
        c->onEnter();
    _running = true;
    if (_physicsBody) enterPhysicsWorld();
    // Timers and actions registered before the node was running were added paused, and this call
    // starts them.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    const std::vector<Node*> protectedKids = _protectedChildren;
    for (Node* child : protectedKids)
        child->onEnterTransitionDidFinish();
    const std::vector<Node*> kids = _children;
    for (Node* child : kids) {
        child->retain();
        // A sibling's callback may have detached this child since the copy was made, in which case
        // the call no longer concerns it.
        if (child->_parent == this) child->onEnterTransitionDidFinish();
        child->release();
    }
}

void Node::onExitTransitionDidStart() {
    const std::vector<Node*> kids = _children;
    for (Node* child : kids)
        child->onExitTransitionDidStart();
    const std::vector<Node*> protectedKids = _protectedChildren;
    for (Node* child : protectedKids)
        child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Pause without forgetting whether the node was paused on purpose.
    const bool wasPaused = _paused;
    pause();
    _paused = wasPaused;
    // Cleared before the children exit, so a child added to this node from their callbacks is
    // linked without being entered.
    _running = false;
    if (_physicsBody) exitPhysicsWorld();
    for (Component* c : std::vector<Component*>(_components))
        c->onExit();
    const std::vector<Node*> kids = _children;
    for (Node* child : kids) {
        child->retain();
        // Only children that did enter get an exit, which keeps the two calls paired.
        if (child->_running) child->onExit();
        child->release();
    }
    const std::vector<Node*> protectedKids = _protectedChildren;
    for (Node* child : protectedKids) {
        if (child->_running) child->onExit();
    }
}

void Node::cleanup() {
    // Drops actions and timers for the whole subtree, but leaves components and event listeners
    // attached. The children are walked over copies because a cleanup override may change the
    // lists.
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : std::vector<Node*>(_children))
        child->cleanup();
    for (Node* child : std::vector<Node*>(_protectedChildren))
        child->cleanup();
}

void Node::pause() {
    _paused = true;
    // Affects this node alone; children keep running until they are paused themselves.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _paused = false;
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- Scheduling ----------------------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // A node that is not running, or is paused, registers its update in the paused state, and
    // resume sets it going. schedule and runAction use the same condition.
    getScheduler()->scheduleUpdate(this, priority, !_running || _paused, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return getScheduler()->isUpdateScheduled(this);
}

void Node::update(float) {}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    getScheduler()->schedule(selector, this, interval, repeat, delay, !_running || _paused);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector) {
    schedule(selector, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    // A single run is expressed as a repeat count of 0.
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    getScheduler()->unschedule(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return getScheduler()->isScheduled(selector, this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Function objects cannot be compared with each other, so the key is what identifies this
    // callback to unschedule and isScheduled.
    getScheduler()->schedule(callback, this, interval, repeat, delay, !_running || _paused, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}

// ---- Actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    getActionManager()->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- Components ----------------------------------------------------------------------------

bool Node::addComponent(Component* component) {
    // A component belongs to one node at a time, so one that still has an owner is refused, even
    // when that owner is this node.
    if (!component || component->getOwner()) return false;
    // Names must be unique within the node, but an empty name is exempt, so several unnamed
    // components can be attached.
    if (!component->getName().empty() && getComponent(component->getName())) {
        log("Node::addComponent: a component named '%s' is already attached", component->getName().c_str());
        return false;
    }
    component->retain();
    // The owner and the list entry are in place before onAdd, so the callback can already use the
    // node and find its component by name. onEnter follows at once only on a running node;
    // otherwise it comes with the node's own onEnter.
    component->setOwner(this);
    _components.push_back(component);
    component->onAdd();
    if (_running) component->onEnter();
    return true;
}

Component* Node::getComponent(const std::string& name) const {
    for (Component* c : _components)
        if (c->getName() == name) return c;
    return nullptr;
}

bool Node::removeComponent(const std::string& name) {
    auto it = std::find_if(_components.begin(), _components.end(),
                           [&](Component* c) { return c->getName() == name; });
    if (it == _components.end()) return false;
    Component* c = *it;
    // Taken off the list before the callbacks, so a lookup from inside them no longer finds it.
    // onExit and onRemove still see the owner, and the release comes last because it may destroy
    // the component.
    _components.erase(it);
    if (_running) c->onExit();
    c->onRemove();
    c->setOwner(nullptr);
    c->release();
    return true;
}

void Node::removeAllComponents() {
    // Takes one component at a time from the back and tests the list afresh, so callbacks may
    // change it in between. Components leave in the reverse of the order they were added.
    while (!_components.empty()) {
        Component* c = _components.back();
        _components.pop_back();
        if (_running) c->onExit();
        c->onRemove();
        c->setOwner(nullptr);
        c->release();
    }
}

// ---- Drawing -------------------------------------------------------------------------------

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Starts from the parent's flags and adds this node's own changes; the result goes on to the
    // children, so a change high in the tree reaches the nodes below.
    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // The same subtree may be visited under different parents' transforms (render textures,
    // snapshots) within a frame, so an unchanged node still compares what it is visited under.
    if ((flags & FLAGS_TRANSFORM_DIRTY) || _modelViewSerial == 0 ||
        std::memcmp(parentTransform.m, _modelViewParent.m, sizeof parentTransform.m) != 0) {
        // The parent matrix is remembered for the comparison at the next visit, which can then
        // skip the multiplication when nothing has moved.
        _modelViewParent = parentTransform;
        _modelViewTransform = _modelViewParent * getNodeToParentTransform();
        // Zero means that no matrix has been computed yet, so the counter steps over it when it
        // wraps around.
        if (++_modelViewSerial == 0) _modelViewSerial = 1;
        // Set here as well because the change may have been found only by comparing matrices, and
        // the subtree has to hear of it too.
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node returns before its dirty flags are read, so changes made while hidden wait
    // for the first visit after it is shown. Its children are skipped along with it.
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    visitChildrenAndDraw(renderer, flags);
}

void Node::visitChildrenAndDraw(Renderer* renderer, uint32_t flags) {
    // A leaf has no order to settle, so it draws at once without touching either sorted list.
    if (_children.empty() && _protectedChildren.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    sortProtectedChildren();
    const std::vector<Node*>& kids = getChildrenInDrawOrder();
    std::size_t i = 0, p = 0;
    // Public children behind the node come first, then its own pictures behind it: a highlight at
    // z -1 under a button lies behind the button's pictures (protected, z -2), not over them.
    for (; i < kids.size() && kids[i]->_localZOrder < 0; ++i)
        kids[i]->visit(renderer, _modelViewTransform, flags);
    for (; p < _protectedChildren.size() && _protectedChildren[p]->_localZOrder < 0; ++p)
        _protectedChildren[p]->visit(renderer, _modelViewTransform, flags);
    // Both indexes carry on from where the negative z values ended, which relies on the lists
    // being sorted. With public children at z -1 and 0 and protected ones at -2 and 1, the order
    // is public -1, protected -2, the node itself, protected 1, public 0.
    draw(renderer, _modelViewTransform, flags);
    for (; p < _protectedChildren.size(); ++p)
        _protectedChildren[p]->visit(renderer, _modelViewTransform, flags);
    for (; i < kids.size(); ++i)
        kids[i]->visit(renderer, _modelViewTransform, flags);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// The node holds a reference to the state it uses. Null is allowed and takes away the override,
// after which DrawNode and Label fall back on their stock programs.
void Node::setProgramState(ProgramState* state) {
    if (state == _programState) return;
    if (state) state->retain();
    if (_programState) _programState->release();
    _programState = state;
}

} // namespace stage
