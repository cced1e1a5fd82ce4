/*
 * Builds a hanging rope out of named child nodes each time the node enters a scene, and takes it
 * apart on exit. Entering collects the anchor, links and head, then gives them bodies and pins
 * each link to the one before it. Touches follow two paths: the draggables handle a drag of a link
 * or the head and set the touched flag, while this node's own listener handles a push, pinning the
 * ball to a finger node until endPush parks it. Each frame damps the parts and adjusts the
 * rattle's volume.
 */
#include "Physics/ORVPhysicsChain.h"

#include "Managers/ORVAudioManager.h"
#include "Pages/ORVNodeLookup.h"
#include "Physics/ORVDraggableCustom.h"
#include "Physics/PhysicsShapeCache.h"
#include "fmod/Fmod.h"
#include "stage/base/Log.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsContact.h"
#include "stage/physics/PhysicsJointPin.h"
#include "stage/physics/PhysicsMaterial.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/physics/PhysicsWorld.h"

#include <algorithm>

using namespace stage;

namespace {
constexpr Vec2 GRAVITY{0.0f, -1700.0f};
constexpr int PUSHER_TAG = 144;
constexpr int DRAG_PRIORITY = 1;
constexpr float RATTLE_SWING = 0.3f;

// Moves v towards 0 by step, never past it.
float towardsRest(float v, float step) {
    // The clamp stops an overshoot from reversing the motion: -0.4 with step 1 would become 0.6
    // and is held at 0, while -2.5 becomes -1.5.
    if (v < 0) return std::min(v + step, 0.0f);
    if (v > 0) return std::max(v - step, 0.0f);
    return v;
}

Vec2 worldPosition(const Node* node) {
    const Node* parent = node->getParent();
    // A node's position is given in its parent's space, whereas pins are placed in world
    // coordinates.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

PhysicsJointPin* pin(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b, const Vec2& at) {
    PhysicsJointPin* joint = PhysicsJointPin::create(a, b, at);
    if (!joint) return nullptr;
    // Neighbouring parts overlap at their pin, and colliding there would push them apart against
    // it.
    joint->setCollisionEnable(false);
    world->addJoint(joint);
    return joint;
}
} // namespace

ORVPhysicsChain* ORVPhysicsChain::create() {
    return createRef<ORVPhysicsChain>();
}

ORVPhysicsChain::~ORVPhysicsChain() {
    releaseDraggables();
}

bool ORVPhysicsChain::init() {
    if (!Node::init()) return false;
    // Worked out once, 20000 * 2 = 40000 by default; a later change of either factor does not
    // reach it.
    pusherForceFactor = linkForceFactor * pusherForceMultiplier;
    touchListener = EventListenerTouchOneByOne::create();
    // Lets a touch that starts a push reach other listeners as well.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
    return true;
}

void ORVPhysicsChain::onEnter() {
    Node::onEnter();
    // Must precede setupPhysics, which works on the nodes collected here.
    setReferences();
    setupPhysics();
}

void ORVPhysicsChain::onExit() {
    Node::onExit();
    // Ends the push while the ball's pointers are still valid; they may be cleared below.
    if (fingerNode) endPush();
    releaseDraggables();
    if (ownPusher) {
        ownPusher->removeFromParent();
        ownPusher = nullptr;
        pusherNode = nullptr;
        pusherBody = nullptr;
    }
}

void ORVPhysicsChain::update(float dt) {
    Node::update(dt);
    // Runs before updateChain, so the volume follows the motion found in the previous frame.
    updateFXs(dt);
    updateChain();
}

void ORVPhysicsChain::setReferences() {
    anchorNode = getChildByName("anchorPoint");
    linkNodes.clear();
    for (Node* child : getChildren())
        if (child->getName().find(chainName) != std::string::npos) linkNodes.push_back(child);
    std::sort(linkNodes.begin(), linkNodes.end(), compChainList);
    headNode = getChildByName("head");
}

bool ORVPhysicsChain::compChainList(Node* a, Node* b) {
    // Compares text, not numbers: "chain10" comes before "chain2". Numbered links need equal
    // width, as in "chain02" and "chain10", because this order decides which links are pinned
    // together.
    return a->getName() < b->getName();
}

std::string ORVPhysicsChain::linkShapeName(std::size_t index) const {
    // A list of names replaces the alternation entirely, so it needs one entry for each link.
    // Without a list, indexes 0, 1 and 2 give "chain1", "chain2" and "chain1".
    if (!linkShapeNames.empty()) return index < linkShapeNames.size() ? linkShapeNames[index] : std::string();
    return chainName + (index % 2 == 0 ? "1" : "2");
}

Vec2 ORVPhysicsChain::parkingPointIn(const Node* parent) const {
    // Just outside the lower left corner of the screen.
    const Vec2 park(-static_cast<float>(pusherRadius), -static_cast<float>(pusherRadius));
    // With radius 50 the ball's centre lies at (-50, -50), so its edge just reaches the screen's
    // sides. The point is converted because setPosition expects the parent's space.
    return parent ? parent->convertToNodeSpace(park) : park;
}

void ORVPhysicsChain::setupPhysics() {
    const std::string owner = orvClassName<ORVPhysicsChain>();
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world) {
        log("%s: the scene has no physics world", owner.c_str());
        return;
    }
    if (!anchorNode) {
        log("%s: no node 'anchorPoint'", owner.c_str());
        return;
    }
    // Every shape first, so a rope is built whole or not at all.
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    std::vector<std::string> shapes;
    for (std::size_t i = 0; i < linkNodes.size(); ++i)
        shapes.push_back(linkShapeName(i));
    if (headNode) shapes.push_back("head");
    for (const std::string& shape : shapes) {
        // Nothing has been changed in the world up to here, so returning leaves it as it was.
        if (!cache->getBodyDef(shape)) {
            log("%s: no shape '%s'", owner.c_str(), shape.c_str());
            return;
        }
    }

    // Applies to the whole world, including bodies that are no part of the rope.
    world->setGravity(GRAVITY);

    pusherBody = nullptr;
    pusherNode = nullptr;
    for (PhysicsBody* body : world->getAllBodies()) {
        if (body->getShape(PUSHER_TAG)) {
            pusherBody = body;
            pusherNode = body->getNode();
            break;
        }
    }
    if (!pusherBody) {
        PhysicsBody* ball =
            PhysicsBody::createCircle(static_cast<float>(pusherRadius), PhysicsMaterial(1.0f, 0.0f, 0.0f));
        // Without this the parked ball would fall away between pushes.
        ball->setGravityEnable(false);
        ball->setTag(PUSHER_TAG);
        ball->setMass(static_cast<float>(pusherMass));
        PhysicsShape* shape = ball->getShapes().front();
        // Mask 1 selects shapes with category bit 1. Category 10 is binary 1010, so other shapes
        // meet the ball under bits 2 and 8.
        shape->setCollisionBitmask(1);
        shape->setCategoryBitmask(10);
        shape->setContactTestBitmask(255);
        // A nonzero shape tag is what the links' contact callback looks for, so a touch of the
        // ball counts there.
        shape->setTag(1);
        // Drops a ball left from an earlier setup, so that this rope never keeps two.
        if (ownPusher) ownPusher->removeFromParent();
        ownPusher = Node::create();
        ownPusher->setPhysicsBody(ball);
        ownPusher->setPosition(parkingPointIn(this));
        addChild(ownPusher);
        pusherNode = ownPusher;
        pusherBody = ball;
    }

    PhysicsBody* anchor = PhysicsBody::createEdgeBox(Size(20, 20), PhysicsMaterial(0.1f, 0.0f, 0.0f), 10.0f);
    anchor->setDynamic(false);
    anchorNode->setPhysicsBody(anchor);

    // Gathers the failure exits in one result, so a half-built rope is released in a single place
    // below.
    const bool built = [&] {
        if (headNode) {
            headDraggable =
                ORVDraggableCustom::create(headNode, "head", scene, linkForceFactor, DRAG_PRIORITY);
            if (!headDraggable) return false;
            // Matched by the release in releaseDraggables, as is the retain of each link.
            headDraggable->retain();
            headDraggable->setOnTouchBeganEventListener([this] { touched = true; });
            headDraggable->setOnTouchEndedEventListener([this] { touched = false; });
        }
        for (std::size_t i = 0; i < linkNodes.size(); ++i) {
            Node* node = linkNodes[i];
            ORVDraggableCustom* link =
                ORVDraggableCustom::create(node, linkShapeName(i), scene, linkForceFactor, DRAG_PRIORITY);
            if (!link) return false;
            // Links that cannot be dragged report contacts instead. The callback reads
            // onContactListener when a contact begins, so the owner may set it after the rope is
            // built.
            if (!dragLinks) {
                link->setCanDrag(false);
                link->setOnContactBeginEventListener([this](PhysicsContact& contact) {
                    if (onContactListener && (contact.getShapeA()->getTag() || contact.getShapeB()->getTag()))
                        onContactListener();
                });
            }
            link->retain();
            links.push_back(link);
            link->setOnTouchBeganEventListener([this] { touched = true; });
            link->setOnTouchEndedEventListener([this] { touched = false; });
            // The new link is already in the list, so its predecessor sits at size - 2: the third
            // link is pinned to links[1] at the position of linkNodes[1]. This relies on links
            // being empty when setup starts, which releaseDraggables ensures on exit.
            if (links.size() > 1)
                pin(world, link->getPhysicsBody(), links[links.size() - 2]->getPhysicsBody(),
                    worldPosition(linkNodes[i - 1]));
            else
                pin(world, link->getPhysicsBody(), anchor, worldPosition(anchorNode));
            // Reached with the last link, the only one that carries the head; the pin sits at that
            // link's own position.
            if (links.size() == linkNodes.size() && headDraggable)
                pin(world, headDraggable->getPhysicsBody(), link->getPhysicsBody(), worldPosition(node));
        }
        return true;
    }();
    if (!built) {
        log("%s: the rope could not be built", owner.c_str());
        releaseDraggables();
    }
}

void ORVPhysicsChain::releaseDraggables() {
    for (ORVDraggableCustom* link : links)
        link->release();
    // Clearing the list and the head pointer lets the destructor call this again after onExit
    // without releasing twice.
    links.clear();
    if (headDraggable) headDraggable->release();
    headDraggable = nullptr;
}

bool ORVPhysicsChain::onTouchBegan(Touch* touch, Event*) {
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world || !pusherBody || !pusherNode) return false;
    const Vec2 location = touch->getLocation();
    // With draggable links, a touch on any shape is left to the drags; otherwise a push may start
    // on top of the rope.
    if (dragLinks && !world->getShapes(location).empty()) return false;
    // The named node marks a push in progress anywhere in the scene, so a second finger cannot
    // start another.
    if (scene->getChildByName("mouse")) return false;

    Node* parent = pusherNode->getParent();
    // The ball must be under the finger before the pin is made, since the pin joins both bodies at
    // this point.
    pusherNode->setPosition(parent ? parent->convertToNodeSpace(location) : location);
    fingerNode = Node::create();
    fingerNode->setName("mouse");
    PhysicsBody* fingerBody = PhysicsBody::create(PHYSICS_INFINITY, PHYSICS_INFINITY);
    fingerBody->setDynamic(false);
    fingerNode->setPhysicsBody(fingerBody);
    fingerNode->setPosition(location);
    scene->addChild(fingerNode);
    if (PhysicsJointPin* joint = PhysicsJointPin::create(fingerBody, pusherBody, location)) {
        // With the default factor and a ball of mass 8500 the limit is 40000 * 8500 = 340,000,000.
        joint->setMaxForce(static_cast<float>(pusherForceFactor) * pusherBody->getMass());
        world->addJoint(joint);
    }
    return true;
}

void ORVPhysicsChain::onTouchMoved(Touch* touch, Event*) {
    if (fingerNode) fingerNode->setPosition(touch->getLocation());
}

void ORVPhysicsChain::onTouchEnded(Touch*, Event*) {
    endPush();
}

void ORVPhysicsChain::endPush() {
    if (pusherBody) {
        // Loops over a copy because removing a joint alters the body's own list.
        if (PhysicsWorld* world = pusherBody->getWorld())
            for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(pusherBody->getJoints()))
                world->removeJoint(joint);
        if (pusherNode) pusherNode->setPosition(parkingPointIn(pusherNode->getParent()));
        // The ball has neither gravity nor a pin now, so leftover speed would carry it off its
        // parking place.
        pusherBody->setVelocity(Vec2::ZERO);
    }
    if (fingerNode) fingerNode->removeFromParent();
    fingerNode = nullptr;
}

void ORVPhysicsChain::updateChain() {
    for (Node* child : getChildren()) {
        const std::string& name = child->getName();
        const bool link = name.find(chainName) != std::string::npos;
        PhysicsBody* body = child->getPhysicsBody();
        // A name that contains both chainName and "head" counts as a link and takes the links'
        // angular damping.
        if ((!link && name.find("head") == std::string::npos) || !body) continue;
        const Vec2 v = body->getVelocity();
        // The step is per frame and not scaled by dt, so damping per second grows with the frame
        // rate. With steps of 1, a velocity of (0.4, -30) becomes (0, -29).
        const float vx = towardsRest(v.x, dampingX);
        const float vy = towardsRest(v.y, dampingY);
        const float w =
            towardsRest(body->getAngularVelocity(), link ? angularDampingLinks : angularDampingHead);
        body->setVelocity(Vec2(vx, vy));
        body->setAngularVelocity(w);
        soundOn = touched && (vx != 0 || vy != 0 || w != 0);
    }
}

void ORVPhysicsChain::updateFXs(float dt) {
    if (!chainChannel) return;
    float volume = 0.0f;
    chainChannel->getVolume(&volume);
    // A full swing between silence and full volume takes 0.3 seconds: a frame of 0.03 seconds
    // moves the volume by 0.1.
    volume += (soundOn ? dt : -dt) / RATTLE_SWING;
    volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    chainChannel->setVolume(volume);
}

void ORVPhysicsChain::setChainFX(const std::string& name) {
    ORVAudioManager* audio = ORVAudioManager::sharedORVAudioManager();
    chainChannel = audio ? audio->loadAndPlayFX(name, true, 1, "") : nullptr;
    // Starts silent and leaves the fade-in to updateFXs, which does nothing while there is no
    // channel.
    if (chainChannel) chainChannel->setVolume(0.0f);
}
