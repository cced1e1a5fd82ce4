#pragma once
// The stormy room of alone: a tap brings lightning and thunder through the room view; on the
// tablet a beetle under the mask plays its next clip at each tap on it.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

class View_alone_P4_room;

class alone_p4 : public ORVStoryPage<alone_p4> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The page's own iPad scene file, read again for its beetle clips (tablet layout only).
    stage::RefPtr<stage::Timeline> timeline;
    View_alone_P4_room* room = nullptr;
    stage::Node* clippingNode = nullptr;
    bool canAnimate = false;
    int clipCount = 0;
    stage::Node* bugRect = nullptr;
    stage::Node* bug = nullptr;
    stage::Node* image = nullptr;
    bool phoneLayout = false;
};

using alone_p4Reader = stage::ClassReader<alone_p4>;
