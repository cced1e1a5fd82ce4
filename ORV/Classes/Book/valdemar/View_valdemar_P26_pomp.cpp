/*
 * Completes the skeleton's name on entry and loops its "reposo".
 */
#include "Book/valdemar/View_valdemar_P26_pomp.h"

void View_valdemar_P26_pomp::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p26_pompa" + customProperty(), "reposo");
}
