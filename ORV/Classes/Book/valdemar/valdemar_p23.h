#pragma once
// The eye of valdemar p23: on the tablet two spirals turn in opposite directions inside a mask;
// a tap inside "rect" makes the eye weep, once a visit.

#include "Pages/ORVStoryPage.h"

class View_valdemar_P23_eye;

class valdemar_p23 : public ORVStoryPage<valdemar_p23> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    View_valdemar_P23_eye* eye = nullptr;
    // Its box, in the background's space, is the tap area.
    stage::Node* rect = nullptr;
};

using valdemar_p23Reader = stage::ClassReader<valdemar_p23>;
