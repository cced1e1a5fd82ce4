/*
 * Loops the skull's wind animation and passes each touch on to tapWithoutEffect.
 */
#include "Book/dorado/View_dorado_P5_skull.h"

void View_dorado_P5_skull::onEnter() {
    Node::onEnter();
    showLooping("spine_dorado_p5_cabeza", "viento");
}

bool View_dorado_P5_skull::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
