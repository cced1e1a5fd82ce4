#pragma once
// The closing page of valdemar: the cat and its shadow by a flickering candle, and the review
// button that opens the book's store link at every tap.

#include "Pages/ORVStoryPage.h"

class ORVMultiLightEffect;

class valdemar_p27 : public ORVStoryPage<valdemar_p27> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The button area, in the background's space.
    stage::Node* review = nullptr;
    // The candle's light; held by the background it shades.
    ORVMultiLightEffect* light = nullptr;
};

using valdemar_p27Reader = stage::ClassReader<valdemar_p27>;
