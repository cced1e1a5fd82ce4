/*
 * Opens and closes a letter with two clips of one timeline. onEnter loads the clips and sounds and
 * moves the text into its placeholder; a tap inside rect picks clip and sound from isClosed, then
 * locks canAnimate until the clip ends.
 */
#include "Book/valdemar/valdemar_p6.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTimelines.h"
#include "stage/core/Touch.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p6::onEnter() {
    ORVTextPage::onEnter();
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/valdemar/valdemar_p6_ipad.csb");
    Node* background = find("background");
    // The dialog lies inside the letter and moves with it.
    if (Node* holder = find(background, "mail/dialogPlaceHolder")) loadDialogWithIndex(1, holder, false);
    Node* placeholder = find(background, "textPlaceHolder");
    if (text && placeholder) {
        // A node has one parent at a time, so the text leaves its old one first.
        text->removeFromParent();
        placeholder->addChild(text);
        if (!manager->isIpad()) {
            // On phones the text's lower left corner goes on the placeholder's origin.
            text->setAnchorPoint(Vec2::ZERO);
            text->setPosition(Vec2::ZERO);
        }
    }
    if (ORVAudioManager* audio = manager->audioManager) {
        fxOpen = audio->loadFX("fx_valdemar_p6_abrir", false, "");
        fxClose = audio->loadFX("fx_valdemar_p6_cerrar", false, "");
    }
}

void valdemar_p6::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

bool valdemar_p6::onTouchBegan(Touch* touch, Event*) {
    if (!canAnimate || !timeline) return true;
    Node* rect = find("background/rect");
    if (!rect || !rect->getBoundingBox().containsPoint(touch->getLocation())) return true;
    canAnimate = false;
    FMOD::Sound* sound = isClosed ? fxOpen : fxClose;
    if (sound && manager->audioManager) manager->audioManager->playFX(sound, 1);
    ORVTimelines::replay(this, timeline.get(), isClosed ? "animation" : "animation2", false,
                         [self = WeakPtr<valdemar_p6>(this)] {
                             if (valdemar_p6* page = self.get()) page->canAnimate = true;
                         });
    // Flipped after sound and clip are chosen: the first tap plays fxOpen with "animation", the
    // next fxClose with "animation2".
    isClosed = !isClosed;
    return true;
}
