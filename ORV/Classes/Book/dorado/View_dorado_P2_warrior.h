#pragma once
// The rider of dorado p2: every touch on the screen, at most one each half second, turns his
// skin from day to night and back a tenth of a second later.

#include "Pages/ORVStoryView.h"

class View_dorado_P2_warrior : public ORVStoryView<View_dorado_P2_warrior> {
public:
    // The page's day background fades on the same touches, locked for the same time.
    static constexpr float LOCK_SECONDS = 0.5f;

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The skin the next accepted touch leaves.
    bool isDay = true;
};

using View_dorado_P2_warriorReader = stage::ClassReader<View_dorado_P2_warrior>;
