/*
 * Puts the container's children into a parallax node as layers and then tells the nodes directly
 * below those layers that they were moved. The shared set-up has to succeed first, since it makes
 * the parallax node used here. Touches only switch the tilt off and on; the finger movement is
 * left to the base class.
 */
#include "Utils/ORVParallax.h"

#include "Utils/ORVParallaxChild.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

ORVParallax* ORVParallax::create() {
    return createRef<ORVParallax>();
}

bool ORVParallax::initWithRatios(std::vector<Vec2> ratios, float right, float left, float top, float bottom,
                                 bool invertX, bool invertY, float speed, float dead, bool touch) {
    if (!beginSetUp(right, left, top, bottom, invertX, invertY, speed, dead, touch)) return false;
    // A copy, because removeChild below changes the node's own list during the loop.
    const std::vector<Node*> children = getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vec2 r = ratioFor(ratios, i, children.size());
        // Keeps the child alive between leaving this node and joining the parallax node.
        RefPtr<Node> child(children[i]);
        removeChild(child.get(), true);
        parallaxNode->addChild(child.get(), static_cast<int>(i), r, child->getPosition());
    }
    addChild(parallaxNode);
    // Only after addChild above, so the layers already hang below this container when their nodes
    // hear of it.
    for (Node* layer : parallaxNode->getChildren())
        for (Node* node : std::vector<Node*>(layer->getChildren()))
            if (auto* child = dynamic_cast<ORVParallaxChild*>(node)) child->addedToParallax();
    setInvertFingerDirection(false);
    return true;
}

bool ORVParallax::onTouchBegan(Touch*, Event*) {
    tiltAllowed = false;
    return true;
}

void ORVParallax::onTouchEnded(Touch*, Event*) {
    tiltAllowed = true;
}
