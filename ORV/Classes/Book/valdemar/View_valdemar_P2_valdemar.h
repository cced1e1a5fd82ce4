#pragma once
// The figure behind the newspaper of valdemar p2: it loops, and its page moves its eyes with the
// newspaper's drop; a tap changes nothing.

#include "Pages/ORVStoryView.h"

namespace skeleton {
class Bone;
}

class View_valdemar_P2_valdemar : public ORVStoryView<View_valdemar_P2_valdemar> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The eyes follow the newspaper `drop` points below its start, as far as 120 points down.
    void updateBonePosition(float drop);

    // The bone "ojos" of the skeleton; null without one.
    skeleton::Bone* eyesBone = nullptr;
};

using View_valdemar_P2_valdemarReader = stage::ClassReader<View_valdemar_P2_valdemar>;
