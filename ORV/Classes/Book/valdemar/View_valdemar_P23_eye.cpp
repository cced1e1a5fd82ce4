/*
 * The page drives this view through animate(), gated by takeTap: "tap" plays once, "reposo" is
 * queued to loop after it, and the sound does not depend on the skeleton.
 */
#include "Book/valdemar/View_valdemar_P23_eye.h"

void View_valdemar_P23_eye::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p23_ojo");
    if (spine) {
        spine->setAnimation(0, "inicio", true);
        addChild(spine);
    }
    loadSound(fx, "fx_valdemar_p23_Lagrima");
}

void View_valdemar_P23_eye::animate() {
    if (!takeTap(true)) return;
    if (spine) {
        spine->setAnimation(0, "tap", false);
        spine->addAnimation(0, "reposo", true, 0);
    }
    playSound(fx);
}
