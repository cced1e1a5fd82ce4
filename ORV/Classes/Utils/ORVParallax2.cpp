/*
 * Puts the container's children into a parallax node as layers, with offsets worked out from the
 * container's own position. Each child loses its skeletons before it moves and has its updates
 * scheduled after it has moved. The base class then does all the moving by finger and tilt.
 */
#include "Utils/ORVParallax2.h"

#include "Utils/ORVTakeOver.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

ORVParallax2* ORVParallax2::create() {
    return createRef<ORVParallax2>();
}

bool ORVParallax2::initWithRatios(std::vector<Vec2> ratios, float right, float left, float top, float bottom,
                                  bool invertX, bool invertY, float speed, float dead, bool touch) {
    if (!beginSetUp(right, left, top, bottom, invertX, invertY, speed, dead, touch)) return false;
    const Vec2 c = getPosition();
    const std::vector<Node*> children = getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vec2 r = ratioFor(ratios, i, children.size());
        RefPtr<Node> child(children[i]);
        const Vec2 p = child->getPosition();
        lookForSpines(child.get());
        removeChild(child.get(), true);
        // At ratio 1 the offset is the child's position; a smaller ratio adds the missing share of
        // the container's position. With p.x 20, c.x 100 and r.x 0.5 it is 20 + 0.5 * 100 = 70.
        const Vec2 offset(p.x + (1 - r.x) * c.x, p.y + (1 - r.y) * c.y);
        parallaxNode->addChild(child.get(), static_cast<int>(i), r, offset);
        // Comes after the move, as the removal above was asked to clean the child up.
        scheduleChildsUpdate(child.get());
    }
    addChild(parallaxNode);
    setInvertFingerDirection(false);
    return true;
}

void ORVParallax2::lookForSpines(Node* node) {
    ORVTakeOver::removeSkeletonsBelow(node);
}

void ORVParallax2::scheduleChildsUpdate(Node* node) {
    ORVTakeOver::scheduleUpdatesOfSubtree(node);
}
