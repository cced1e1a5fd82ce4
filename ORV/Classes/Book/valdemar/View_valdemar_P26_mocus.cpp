/*
 * Completes the skeleton's name on entry and loops its "reposo".
 */
#include "Book/valdemar/View_valdemar_P26_mocus.h"

void View_valdemar_P26_mocus::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p26_moco" + customProperty(), "reposo");
}
