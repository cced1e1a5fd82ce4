/*
 * Completes the skeleton's name on entry and loops its "animation".
 */
#include "Book/valdemar/View_valdemar_P26_doctor.h"

void View_valdemar_P26_doctor::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p26_doctor" + customProperty(), "animation");
}
