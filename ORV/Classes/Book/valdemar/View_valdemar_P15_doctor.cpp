/*
 * Two tracks start on entry: track 0 loops "inicio" until a touch replaces it with "tap", and
 * track 1 loops "reposo", which the touch leaves alone.
 */
#include "Book/valdemar/View_valdemar_P15_doctor.h"

void View_valdemar_P15_doctor::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p15_doctor");
    if (!spine) return;
    spine->setAnimation(0, "inicio", true);
    spine->setAnimation(1, "reposo", true);
    addChild(spine);
}

bool View_valdemar_P15_doctor::onTouchBegan(stage::Touch*, stage::Event*) {
    // No hit test: any touch on the screen.
    if (spine && takeTap(true)) spine->setAnimation(0, "tap", false);
    return true;
}
