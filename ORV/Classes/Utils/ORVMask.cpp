/*
 * On the first enter, moves the container's children into a clipping node, one as the stencil and
 * the others as content. The clipping node hangs below an invisible backdrop sprite, or directly
 * below the container when the picture is missing. The `clippingNode` pointer also serves as the
 * mark that the move has been done.
 */
#include "Utils/ORVMask.h"

#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMaskChild.h"
#include "Utils/ORVParallaxContainer.h"
#include "stage/base/BlendFunc.h"
#include "stage/base/Log.h"
#include "stage/nodes/Sprite.h"

#include <vector>

using namespace stage;

ORVMask* ORVMask::create() {
    return createRef<ORVMask>();
}

void ORVMask::onEnter() {
    Node::onEnter();
    // A later enter (the container itself taken over by another component) must not move the
    // backdrop under a second, stencil-less clipping node.
    if (!clippingNode) takeOverChildren();
}

void ORVMask::takeOverChildren() {
    // Multiplies the colours behind it by one at opacity 0: it changes nothing on screen.
    Sprite* backdrop = Sprite::create("Images/blackSolid.jpg");
    if (backdrop) {
        backdrop->setBlendFunc(BlendFunc{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA});
        backdrop->setOpacity(0);
    } else {
        log("ORVMask '%s': no Images/blackSolid.jpg; the clipping node goes straight into the container",
            getName().c_str());
    }
    clippingNode = ORVClippingNode::create();

    bool hasStencil = false;
    // Copied because each pass removes a child from the container's own list.
    const std::vector<Node*> children = getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Holds the child while it has no parent.
        RefPtr<Node> child(children[i]);
        removeChild(child.get(), true);
        if (child->getName() == "mask") {
            child->setOpacity(0);
            clippingNode->setStencil(child.get());
            clippingNode->setAlphaThreshold(0);
            hasStencil = true;
        } else {
            clippingNode->addChild(child.get());
            if (auto* maskChild = dynamic_cast<ORVMaskChild*>(child.get())) maskChild->addedToMask();
            // The old list index becomes the z-order, so the content keeps its order: with the
            // mask at index 0, the next two get 1 and 2.
            child->setLocalZOrder(static_cast<int>(i));
        }
        // Covers the stencil child as well as the content.
        if (dynamic_cast<ORVParallaxContainer*>(child.get())) child->scheduleUpdate();
    }
    if (!hasStencil)
        log("ORVMask '%s': no child named \"mask\"; the masked content does not show", getName().c_str());

    if (backdrop) {
        addChild(backdrop);
        const Rect box = backdrop->getBoundingBox();
        // The centre of the backdrop in its own coordinates: a box of 200 by 100 gives (100, 50).
        clippingNode->setPosition(box.size.width / 2, box.size.height / 2);
        backdrop->addChild(clippingNode);
    } else {
        addChild(clippingNode);
    }
}
