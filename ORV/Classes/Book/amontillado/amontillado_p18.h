#pragma once
// The chained Fortunato of amontillado p18 before parallax layers: the background and the arc
// zoom for 3 s, the text fades in, and the first tap after the zoom brings in an image with the
// dialog.

#include "Pages/ORVStoryPage.h"

class amontillado_p18 : public ORVStoryPage<amontillado_p18> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // One light for both nodes.
    void setLights(stage::Node* first, stage::Node* second);
    // The image, at the first tap once the zoom has ended.
    void animate();

    stage::Node* image = nullptr;
    bool canShowImage = false;
};

using amontillado_p18Reader = stage::ClassReader<amontillado_p18>;
