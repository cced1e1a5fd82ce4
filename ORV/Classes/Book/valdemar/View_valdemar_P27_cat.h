#pragma once
// The cat of valdemar p27 and its shadow: the custom property "0" makes the shadow's skin, any
// other (or none) the cat's; it breathes on, and a tap on it changes nothing.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P27_cat : public ORVStoryView<View_valdemar_P27_cat> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P27_catReader = stage::ClassReader<View_valdemar_P27_cat>;
