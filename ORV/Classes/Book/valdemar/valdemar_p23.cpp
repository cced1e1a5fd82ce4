/*
 * Starts two masked spirals on the iPad and passes taps in one area on to the eye. onEnter finds
 * the spirals under the mask's clippingNode, then the eye and the tap area on every device;
 * onTouchBegan needs both of these.
 */
#include "Book/valdemar/valdemar_p23.h"

#include "Book/valdemar/View_valdemar_P23_eye.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "stage/actions/ActionInterval.h"

using namespace stage;

void valdemar_p23::registerReaders() {
    ORVReaders::add<View_valdemar_P23_eye, ORVMask>();
}

void valdemar_p23::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    if (!background) return;
    // The phone's scene has no mask.
    if (manager->isIpad()) {
        auto* mask = find<ORVMask>(background, "maskContainer");
        if (Node* clip = mask ? mask->clippingNode : nullptr) {
            if (Node* spiral = find(clip, "rightSpiral"))
                spiral->runAction(RepeatForever::create(RotateBy::create(3, -360)));
            if (Node* spiral = find(clip, "leftSpiral"))
                spiral->runAction(RepeatForever::create(RotateBy::create(3, 360)));
        }
    }
    eye = find<View_valdemar_P23_eye>(background, "eyeSpine");
    rect = find(background, "rect");
}

// The page keeps no flag of its own: each tap inside the area calls animate, so a limit to one run
// has to be kept by the eye.
bool valdemar_p23::onTouchBegan(Touch* touch, Event*) {
    // The box is in the background's space: the touch goes there too.
    if (eye && rect &&
        rect->getBoundingBox().containsPoint(rect->getParent()->convertTouchToNodeSpace(touch)))
        eye->animate();
    return true;
}
