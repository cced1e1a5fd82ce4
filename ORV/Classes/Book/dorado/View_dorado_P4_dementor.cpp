/*
 * Shows one shadow in its opening loop, then plays its appearance and rest on a touch.
 */
#include "Book/dorado/View_dorado_P4_dementor.h"

void View_dorado_P4_dementor::onEnter() {
    Node::onEnter();
    const std::string& kind = customProperty();
    if (showLooping("spine_dorado_p4_" + kind, "inicio") && kind == "dementor")
        spine->setAnimation(1, "colgajos", true);
}

bool View_dorado_P4_dementor::onTouchBegan(stage::Touch*, stage::Event*) {
    if (spine && takeTap(true)) {
        // Only track 0 is replaced, so the loop on track 1 goes on.
        spine->setAnimation(0, "aparicion", false);
        spine->addAnimation(0, "reposo", true, 0);
    }
    return true;
}
