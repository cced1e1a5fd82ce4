/*
 * Loops "inicio" until a tap on the skeleton replaces it with "aparece".
 */
#include "Book/alone/View_alone_P5_cloud.h"

void View_alone_P5_cloud::onEnter() {
    Node::onEnter();
    showLooping("spine_alone_p5_nube", "inicio");
    loadSound(fx, "fx_alone_p5_nube");
}

bool View_alone_P5_cloud::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (takeTap(touchInSpine(touch))) {
        // Played once with nothing queued behind it.
        spine->setAnimation(0, "aparece", false);
        playSound(fx);
    }
    return true;
}
