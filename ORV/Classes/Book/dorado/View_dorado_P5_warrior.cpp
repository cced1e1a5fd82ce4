/*
 * Loops the knight's cape animation and passes each touch on to tapWithoutEffect.
 */
#include "Book/dorado/View_dorado_P5_warrior.h"

void View_dorado_P5_warrior::onEnter() {
    Node::onEnter();
    showLooping("spine_dorado_p5_caballero_capa", "capa");
}

bool View_dorado_P5_warrior::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
