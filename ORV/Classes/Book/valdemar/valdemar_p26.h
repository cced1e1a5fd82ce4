#pragma once
// The final scare of valdemar: every layer sways as under a hand-held camera, in a fog, with the
// text blurred. The first tap plays the page's clip: a sharp copy of the text comes and goes
// while a second one crackles and sinks, the view slowly zooms, the skeleton stirs and the
// music dies away. From the end of that clip the next touch, turn or menu press sets off the
// scare instead, and the page then turns forward by itself with a fade.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}
class View_valdemar_P26_skeleton;

class valdemar_p26 : public ORVStoryPage<valdemar_p26> {
public:
    // From the scare clip's end to the page's own turn.
    static constexpr float LEAVE_DELAY = 5;

    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    // While the page is armed or scared these set off the scare instead (once).
    void showMenu() override;
    void turnForwardPage() override;
    void turnBackPage() override;

    // The scare, when the page is armed.
    void scare();
    // The page's clip (its scene file for the device) and the scare prefab's, held until the
    // page leaves, and the scare's picture.
    void loadTimelines();
    // A new random opacity for the sinking copy of the text.
    void crackling(float dt);

    stage::Node* pageHolder = nullptr;
    stage::Node* textPlaceHolder = nullptr;
    stage::Node* textBlurPlaceHolder = nullptr;
    stage::Node* newTextPlaceHolder = nullptr;
    stage::Node* finalScare = nullptr;
    View_valdemar_P26_skeleton* skeleton = nullptr;
    stage::RefPtr<stage::Timeline> timeline;
    stage::RefPtr<stage::Timeline> scareTimeline;
    // waiting: true, false, true; playing: false, false, true; armed: false, true, false;
    // scared: false, false, false.
    bool firstTap = true;
    bool canScare = false;
    bool canLeave = true;
    FMOD::Sound* fxScare = nullptr;
    FMOD::Sound* fxEnd = nullptr;

private:
    void startSequence();
    void leave();
};

using valdemar_p26Reader = stage::ClassReader<valdemar_p26>;
