#pragma once
// A rope for a page of a physics scene: link pictures hanging from a fixed point under strong
// gravity, ending in an optional head. Links and head are dragged with the finger; a touch on empty
// space pushes the rope with an invisible heavy ball. Every frame the links' motion is damped
// towards rest, and a rattle, when the owner gives one, swells while a held rope still moves.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace FMOD {
class Channel;
}
namespace stage {
class Event;
class EventListenerTouchOneByOne;
class PhysicsBody;
class Touch;
} // namespace stage
class ORVDraggableCustom;

class ORVPhysicsChain : public stage::Node {
public:
    static ORVPhysicsChain* create();
    ~ORVPhysicsChain() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;

    // A touch on empty space (or anywhere when links cannot be dragged) starts a push.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    // Also for a cancelled push: the ball is parked again.
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);

    // The anchor, the links sorted by name and the head, collected afresh.
    void setReferences();
    // Gravity, the ball, the anchor's body, the draggables and the pins. Builds nothing (one log
    // line) without a physics world, an anchor or a shape for every link and the head.
    void setupPhysics();
    // Takes a fixed step off every link's and the head's speeds each frame.
    void updateChain();
    void updateFXs(float dt);
    // A looping rattle, silent until the rope is held and moves.
    void setChainFX(const std::string& name);
    static bool compChainList(stage::Node* a, stage::Node* b);

    stage::Node* anchorNode = nullptr;
    std::vector<stage::Node*> linkNodes;
    std::vector<ORVDraggableCustom*> links;
    std::vector<std::string> linkShapeNames;
    stage::Node* headNode = nullptr;
    stage::Node* fingerNode = nullptr;
    stage::Node* pusherNode = nullptr;
    stage::PhysicsBody* pusherBody = nullptr;
    ORVDraggableCustom* headDraggable = nullptr;
    int linkForceFactor = 20000;
    int pusherForceMultiplier = 2;
    int pusherForceFactor = 20000 * 2;
    int pusherRadius = 50;
    int pusherMass = 8500;
    std::string chainName = "chain";
    bool soundOn = false;
    bool touched = false;
    bool dragLinks = true;
    FMOD::Channel* chainChannel = nullptr;
    float dampingX = 1.0f;
    float dampingY = 1.0f;
    float angularDampingLinks = 0.2f;
    float angularDampingHead = 0.1f;
    std::function<void()> onContactListener;

private:
    std::string linkShapeName(std::size_t index) const;
    stage::Vec2 parkingPointIn(const stage::Node* parent) const;
    // Lets go of the draggables (and the bodies of a rope that could not be built whole).
    void releaseDraggables();
    void endPush();
    stage::EventListenerTouchOneByOne* touchListener = nullptr;
    // The ball this rope made, taken away when it leaves.
    stage::Node* ownPusher = nullptr;
};

using ORVPhysicsChainReader = stage::ClassReader<ORVPhysicsChain>;
