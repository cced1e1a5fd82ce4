#include "Book/amontillado/View_amontillado_P20_fortunato.h"

#include "Utils/FShake.h"
#include "stage/core/Device.h"

using namespace stage;

void View_amontillado_P20_fortunato::onEnter() {
    Node::onEnter();
    // A container that takes the view over makes it enter again: the new skeleton starts anew.
    spine = loadSpine("spine_amontillado_p20_fortunato");
    if (!spine) return;
    spine->setMix("entrada", "reposo", 0.3f);
    spine->setMix("reposo", "reposolento", 0.3f);
    spine->runAction(TintTo::create(0, 200, 200, 200));
    addChild(spine);
    spine->runAction(RepeatForever::create(FShake::actionWithDuration(0.1f, 2)));
}

bool View_amontillado_P20_fortunato::onTouchBegan(Touch*, Event*) {
    // Any touch on the screen counts; one reaction a visit.
    if (takeTap(spine != nullptr)) {
        spine->setAnimation(0, "entrada", false);
        spine->addAnimation(0, "reposo", false, 0);
        spine->addAnimation(0, "reposolento", true, 0);
        Device::vibrate(0.5f);
    }
    return true;
}
