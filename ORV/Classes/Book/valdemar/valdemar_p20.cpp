/*
 * Loads a dialog and starts a looping sound on entry, then lets the first touch fade the dialog in
 * after a wait.
 */
#include "Book/valdemar/valdemar_p20.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInterval.h"

using namespace stage;

void valdemar_p20::onEnter() {
    ORVTextPage::onEnter();
    dialogPlaceHolder = find("pageHolder/dialogPlaceHolder");
    if (dialogPlaceHolder) loadDialogWithIndex(1, dialogPlaceHolder, false);
    // The rain's channel is not kept: it loops for the whole visit.
    if (manager->audioManager) manager->audioManager->loadAndPlayFX("fx_valdemar_p20_lluvia", true, 1, "");
}

bool valdemar_p20::onTouchBegan(Touch*, Event*) {
    // The flag is spent only when there is a dialog to show; touches are claimed either way.
    if (canAnimate && dialogPlaceHolder) {
        canAnimate = false;
        dialogPlaceHolder->runAction(
            Sequence::create(DelayTime::create(2), EaseInOut::create(FadeIn::create(2), 2)));
    }
    return true;
}
