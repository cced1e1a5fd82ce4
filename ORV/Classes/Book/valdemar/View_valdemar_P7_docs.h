#pragma once
// A doctor of valdemar p7, the skeleton spine_valdemar_p7_doctor followed by the node's custom
// property: it loops; a tap changes nothing.

#include "Pages/ORVStoryView.h"

class View_valdemar_P7_docs : public ORVStoryView<View_valdemar_P7_docs> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P7_docsReader = stage::ClassReader<View_valdemar_P7_docs>;
