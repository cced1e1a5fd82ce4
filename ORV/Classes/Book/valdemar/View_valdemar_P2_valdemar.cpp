#include "Book/valdemar/View_valdemar_P2_valdemar.h"

#include "skeleton/Bone.h"

#include <algorithm>

void View_valdemar_P2_valdemar::onEnter() {
    Node::onEnter();
    eyesBone = nullptr;
    spine = loadSpine("spine_valdemar_p2_periodico");
    if (!spine) return;
    spine->setAnimation(0, "reposo", true);
    eyesBone = lookup.bone(spine, "ojos");
    addChild(spine);
}

void View_valdemar_P2_valdemar::updateBonePosition(float drop) {
    if (eyesBone) eyesBone->x = 255 + 20 * std::min(drop / 120, 1.0f);
}

bool View_valdemar_P2_valdemar::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
