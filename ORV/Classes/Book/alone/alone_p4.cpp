/*
 * Serves two layouts with one class. onEnter() reads the root's custom property and, on the tablet
 * alone, looks up the beetle and the picture under the mask; on the phone those pointers stay
 * null. A touch is tried on the beetle first and then offered to the room, so one tap can reach
 * both checks.
 */
#include "Book/alone/alone_p4.h"

#include "Book/alone/View_alone_P4_bug.h"
#include "Book/alone/View_alone_P4_room.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVUtilities.h"
#include "Utils/mstd.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"

using namespace stage;

void alone_p4::registerReaders() {
    ORVReaders::add<View_alone_P4_room, View_alone_P4_bug, ORVMask>();
}

void alone_p4::onEnter() {
    ORVTextPage::onEnter();
    // The layout follows the scene file: the phone's root says "iphone".
    Node* holder = find("pageHolder");
    // An empty property means the tablet. On the phone canAnimate keeps its initial false and no
    // timeline is loaded.
    if (NodeCustomProperty::getCustomProperty(this).empty()) {
        phoneLayout = false;
        canAnimate = true;
        timeline = SceneLoader::createTimeline("ORV/escenas/ipad/alone/alone_p4_ipad.csb");
        auto* mask = find<ORVMask>(holder, "maskContainer");
        clippingNode = mask ? mask->clippingNode : nullptr;
        bug = find(clippingNode, "bug");
        image = find(clippingNode, "image");
        bugRect = find(bug, "bugRect");
        ORVUtilities::updateParticle(find(clippingNode, "sun1"), 400, 0.1f);
        ORVUtilities::updateParticle(find(clippingNode, "sun2"), 400, 0.1f);
    } else {
        phoneLayout = true;
    }
    room = find<View_alone_P4_room>(holder, "room");
}

void alone_p4::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

bool alone_p4::onTouchBegan(Touch* touch, Event*) {
    if (canAnimate && bug && bugRect &&
        bugRect->getBoundingBox().containsPoint(bug->convertTouchToNodeSpace(touch))) {
        // Closed before the clip starts, so taps during it don't advance clipCount. The count goes
        // up before use: the first clip is "animation1", the second "animation2".
        canAnimate = false;
        // Each tap plays the next clip; past the last one nothing plays and the beetle stays still.
        const std::string clip = "animation" + mstd::to_string(++clipCount);
        // The weak pointer lets the callback do nothing if the page is gone by then.
        ORVTimelines::replay(this, timeline.get(), clip, false, [self = WeakPtr<alone_p4>(this)] {
            if (alone_p4* page = self.get()) page->canAnimate = true;
        });
    }
    if (room) {
        // On the tablet a tap inside the picture brings no storm.
        const bool onImage =
            !phoneLayout && image && clippingNode &&
            image->getBoundingBox().containsPoint(clippingNode->convertTouchToNodeSpace(touch));
        // animate() itself ignores the call while a storm is still running.
        if (!onImage) room->animate();
    }
    return true;
}
