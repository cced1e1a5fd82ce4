/*
 * One skeleton serves both figures; the skin is chosen on entry and applied only if showLooping
 * succeeds.
 */
#include "Book/valdemar/View_valdemar_P27_cat.h"

void View_valdemar_P27_cat::onEnter() {
    Node::onEnter();
    const std::string skin = customProperty() == "0" ? "sombra" : "gato";
    if (showLooping("spine_valdemar_p27_cat", "reposo")) spine->setSkin(skin);
}

bool View_valdemar_P27_cat::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
