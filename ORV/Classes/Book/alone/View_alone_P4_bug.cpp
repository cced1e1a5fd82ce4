/*
 * Plays a prefab clip with its sound for a tap inside "bugRect", then leaves the view disarmed
 * until the clip's end.
 */
#include "Book/alone/View_alone_P4_bug.h"

#include "Pages/ORVTimelines.h"
#include "stage/loader/SceneLoader.h"

void View_alone_P4_bug::onEnter() {
    Node::onEnter();
    timeline = stage::SceneLoader::createTimeline("ORV/assets/ipad/alone/p4/prefabs/View_alone_P4_bug.csb");
    bugRect = find("bugRect");
    loadSound(fx, "fx_alone_p4_escarabajo");
}

void View_alone_P4_bug::onExit() {
    Node::onExit();
    timeline = nullptr;
}

bool View_alone_P4_bug::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (!canAnimate || !bugRect) return true;
    // The box is in the space of bugRect's parent, so this conversion fits while bugRect is a
    // direct child.
    if (takeTap(bugRect->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch)))) {
        rearmOnClipEnd(ORVTimelines::replay(this, timeline.get(), "animation", false), "animation");
        playSound(fx);
    }
    return true;
}
