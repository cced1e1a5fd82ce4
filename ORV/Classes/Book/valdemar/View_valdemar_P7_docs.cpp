/*
 * Picks the doctor's skeleton by custom property on entry and loops it; touches go to
 * tapWithoutEffect.
 */
#include "Book/valdemar/View_valdemar_P7_docs.h"

void View_valdemar_P7_docs::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p7_doctor" + customProperty(), "reposo");
}

bool View_valdemar_P7_docs::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
