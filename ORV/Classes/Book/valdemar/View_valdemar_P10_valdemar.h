#pragma once
// The hypnotised figure of valdemar p10: it darkens slowly, and every 5 to 8 s (drawn once per
// entry) it sheds an additive ghost copy of itself that drifts, grows and fades within 4.5 s. The
// scene's "arm" is drawn over the figure and its ghosts.

#include "Pages/ORVStoryView.h"

class View_valdemar_P10_valdemar : public ORVStoryView<View_valdemar_P10_valdemar> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Makes one ghost; the scheduler's argument is not used.
    void createDuplicate(float dt);
};

using View_valdemar_P10_valdemarReader = stage::ClassReader<View_valdemar_P10_valdemar>;
