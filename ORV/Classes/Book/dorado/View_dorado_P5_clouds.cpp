#include "Book/dorado/View_dorado_P5_clouds.h"

void View_dorado_P5_clouds::onEnter() {
    Node::onEnter();
    entry = nullptr;
    spine = loadSpine("spine_dorado_p5_" + customProperty());
    if (spine) {
        entry = spine->setAnimation(0, "desplazamiento", false);
        if (entry) entry->setTimeScale(0);
        addChild(spine);
    }
    loadSound(fx, "fx_dorado_p5_nubes");
}

bool View_dorado_P5_clouds::onTouchBegan(stage::Touch*, stage::Event*) {
    // The entry is frozen until this touch, so it is still the track's current one.
    if (entry && takeTap(true)) {
        entry->setTimeScale(1);
        playSound(fx);
    }
    return true;
}
