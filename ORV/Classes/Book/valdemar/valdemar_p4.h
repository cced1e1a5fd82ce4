#pragma once
// Valdemar p4: a dossier floats in a world without gravity, walled in just beyond the screen;
// the finger flings it about with a sliding sound that swells while it moves, and turns a
// picture with horizontal drags. Swiping is off while the dossier is held.

#include "Pages/ORVStoryPage.h"
#include "Physics/DraggableBox.h"

namespace FMOD {
class Channel;
}

class valdemar_p4 : public ORVStoryPage<valdemar_p4> {
public:
    // A cancelled touch ends as a lift: the picture stops turning.
    static constexpr bool TOUCH_CANCELLED = true;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // The weightless world, its walls, the dossier's drag and the sliding sound; nothing outside
    // a physics scene (logged).
    void createPhysics();

    stage::Node* image = nullptr;
    stage::Node* dossier = nullptr;
    // The sliding loop; its volume follows `volume`.
    FMOD::Channel* channel = nullptr;
    float volume = 0;
    // Seconds of updates without movement since the last one with movement.
    float idleTime = 0;
    int moveFrames = 0;
    bool moving = false;
    // While the touch that began on the picture lasts.
    bool rotating = false;
    stage::Size visibleSize;
    stage::RefPtr<DraggableBox> draggable;
};

using valdemar_p4Reader = stage::ClassReader<valdemar_p4>;
