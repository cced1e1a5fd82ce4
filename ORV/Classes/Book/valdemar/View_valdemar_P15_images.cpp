/*
 * The custom property decides both which skeleton is loaded and, when a "tap" ends, whether the
 * view is armed for another.
 */
#include "Book/valdemar/View_valdemar_P15_images.h"

void View_valdemar_P15_images::onEnter() {
    Node::onEnter();
    // Kept in a field because the track's end listener compares it later; the qualified call is
    // needed since the field hides the base method of the same name.
    customProperty = ORVStoryView::customProperty();
    spine = loadSpine("spine_valdemar_p15_" + customProperty);
    if (spine) {
        spine->setAnimation(0, "inicio", true);
        addChild(spine);
    }
    loadSound(fx, "fx_valdemar_p15_balbuceo");
}

bool View_valdemar_P15_images::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (!takeTap(touchInSpine(touch))) return true;
    skeleton::TrackEntry* entry = spine->setAnimation(0, "tap", false);
    if (entry) {
        entry->setTimeScale(0.4f);
        // Only the mouth answers again; nothing is queued after "tap".
        spine->setTrackEndListener(
            entry, [self = stage::WeakPtr<View_valdemar_P15_images>(this)](skeleton::TrackEntry*) {
                if (View_valdemar_P15_images* view = self.get(); view && view->customProperty == "boca")
                    view->canAnimate = true;
            });
    }
    playSound(fx);
    return true;
}
