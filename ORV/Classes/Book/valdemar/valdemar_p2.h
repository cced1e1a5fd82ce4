#pragma once
// Valdemar p2: the reader pulls the newspaper down (no lower than y 140, never above where it
// started) and the eyes of the figure behind it follow; any release springs it back in 1 s.

#include "Book/valdemar/View_valdemar_P2_valdemar.h"
#include "Pages/ORVStoryPage.h"

class valdemar_p2 : public ORVStoryPage<valdemar_p2> {
public:
    static constexpr bool TOUCH_CANCELLED = true;
    static void registerReaders() { ORVReaders::add<View_valdemar_P2_valdemar>(); }

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    View_valdemar_P2_valdemar* valdemarSpine = nullptr;
    stage::Node* newspaper = nullptr;
    // Where the newspaper stood when the page was entered, in its parent's space.
    stage::Vec2 startPosition;
};

using valdemar_p2Reader = stage::ClassReader<valdemar_p2>;
