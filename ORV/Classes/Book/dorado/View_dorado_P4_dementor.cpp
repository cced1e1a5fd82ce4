#include "Book/dorado/View_dorado_P4_dementor.h"

void View_dorado_P4_dementor::onEnter() {
    Node::onEnter();
    const std::string& kind = customProperty();
    spine = loadSpine("spine_dorado_p4_" + kind);
    if (!spine) return;
    spine->setAnimation(0, "inicio", true);
    if (kind == "dementor") spine->setAnimation(1, "colgajos", true);
    addChild(spine);
}

bool View_dorado_P4_dementor::onTouchBegan(stage::Touch*, stage::Event*) {
    if (spine && takeTap(true)) {
        spine->setAnimation(0, "aparicion", false);
        spine->addAnimation(0, "reposo", true, 0);
    }
    return true;
}
