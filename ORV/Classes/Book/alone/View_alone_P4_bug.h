#pragma once
// The beetle of the phone's alone p4: a tap inside its "bugRect" plays its prefab clip and its
// sound, once at a time.

#include "Pages/ORVStoryView.h"

class View_alone_P4_bug : public ORVStoryView<View_alone_P4_bug> {
public:
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::RefPtr<stage::Timeline> timeline;
    stage::Node* bugRect = nullptr;
    FMOD::Sound* fx = nullptr;
};

using View_alone_P4_bugReader = stage::ClassReader<View_alone_P4_bug>;
