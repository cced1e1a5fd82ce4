/*
 * Entry looks up the eye bone afresh, and the page then moves it through updateBonePosition.
 */
#include "Book/valdemar/View_valdemar_P2_valdemar.h"

#include "skeleton/Bone.h"

#include <algorithm>

void View_valdemar_P2_valdemar::onEnter() {
    Node::onEnter();
    eyesBone = nullptr;
    if (showLooping("spine_valdemar_p2_periodico", "reposo")) eyesBone = lookup.bone(spine, "ojos");
}

void View_valdemar_P2_valdemar::updateBonePosition(float drop) {
    // A drop of 60 puts the bone at 265; from 120 on it stays at 275.
    if (eyesBone) eyesBone->x = 255 + 20 * std::min(drop / 120, 1.0f);
}

bool View_valdemar_P2_valdemar::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
