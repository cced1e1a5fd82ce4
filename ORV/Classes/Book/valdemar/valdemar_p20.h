#pragma once
// Valdemar p20, the storm: the rain loops, the storm view strikes at its taps, and the first
// touch of the visit, anywhere, brings the dialog in between 2 s and 4 s after it.

#include "Book/valdemar/View_valdemar_P20_room.h"
#include "Pages/ORVStoryPage.h"

class valdemar_p20 : public ORVStoryPage<valdemar_p20> {
public:
    static void registerReaders() { ORVReaders::add<View_valdemar_P20_room>(); }

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::Node* dialogPlaceHolder = nullptr;
    // Once per visit.
    bool canAnimate = true;
};

using valdemar_p20Reader = stage::ClassReader<valdemar_p20>;
