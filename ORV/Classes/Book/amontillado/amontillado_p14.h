#pragma once
// Montresor's hand on amontillado p14: the reader drags it sideways, his arm turns and his
// pupils follow; let go, all three return. A flickering torch lights the masked scene.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

class amontillado_p14 : public ORVStoryPage<amontillado_p14> {
public:
    // The page's own iPad scene file, read on every device for its torch clip.
    static constexpr const char* TIMELINE = "ORV/escenas/ipad/amontillado/amontillado_p14_ipad.csb";
    // The hand's range in Montresor's space.
    static constexpr float HAND_MIN_X = 400;
    static constexpr float HAND_MAX_X = 490;
    // The hand follows a third of the finger.
    static constexpr float HAND_SHARE = 3;
    // Points of hand movement per degree of arm and per point of pupil.
    static constexpr float ARM_STEP = 5;
    static constexpr float PUPIL_STEP = 28;
    static constexpr float RETURN_SECONDS = 1;

    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    // Hand, pupils and arm back to their rest in RETURN_SECONDS.
    void returnToOrigin();

    stage::RefPtr<stage::Timeline> timeline;
    stage::Node* pupils = nullptr;
    stage::Node* arm = nullptr;
    stage::Node* hand = nullptr;
    stage::Node* montresor = nullptr;
    stage::Vec2 pupilsOrigin;
    stage::Vec2 armOrigin;
    stage::Vec2 handOrigin;

private:
    // The pupils' height for the hand at `handX`.
    float pupilsY(float handX) const { return pupilsOrigin.y - (armOrigin.x - handX) / PUPIL_STEP; }
};

using amontillado_p14Reader = stage::ClassReader<amontillado_p14>;
