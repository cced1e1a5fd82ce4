#pragma once
// The drag page kind: a text page whose picture floats in a weightless world closed by four walls,
// is dragged about with the finger, and slides with a sound that swells while it moves. Swiping is
// locked while a finger holds the picture.

#include "Pages/ORVTextPage.h"
#include "stage/base/Geometry.h"
#include "stage/loader/ClassReader.h"

namespace FMOD {
class Channel;
}
class DraggableBox;

class ORVDragPage : public ORVTextPage {
public:
    static ORVDragPage* create();
    ~ORVDragPage() override;
    bool init() override;
    // The text page's entry, then the text under "textPlaceHolder" and the picture's physics.
    void onEnter() override;
    void onExit() override;
    // The page's update, then the drag sound's fade.
    void update(float dt) override;

    // The walls, the picture's draggable body and its looping sound.
    void createPaintingPhysics();

    FMOD::Channel* dragChannel = nullptr;
    float dragVolume = 0.0f;
    float idleTime = 0.0f;
    int movingFrames = 0;
    bool moving = false;
    stage::Size visibleSize;
    DraggableBox* draggable = nullptr;

private:
    void setDragVolume(float volume);
    stage::Node* walls = nullptr;
};

using ORVDragPageReader = stage::ClassReader<ORVDragPage>;
