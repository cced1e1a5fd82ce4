/*
 * Track 0 holds the opening loop and then the tap, with nothing queued after it; track 1 keeps its
 * own loop.
 */
#include "Book/valdemar/View_valdemar_P25_scene.h"

void View_valdemar_P25_scene::onEnter() {
    Node::onEnter();
    if (showLooping("spine_valdemar_p25_visceras", "inicio")) spine->setAnimation(1, "reposo", true);
}

bool View_valdemar_P25_scene::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (takeTap(touchInSpine(touch))) spine->setAnimation(0, "tap", false);
    return true;
}
