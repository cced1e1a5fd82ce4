/*
 * Runs a chained figure and its shadow through the same idle and tap clips, with the chain sound
 * tied to the figure's track events. Listeners belong to single track entries, so a tap, which
 * replaces the idle entry, has to set them anew.
 */
#include "Book/amontillado/View_amontillado_P18_fortunato.h"

#include "Book/amontillado/AmontilladoReactions.h"

void View_amontillado_P18_fortunato::onEnter() {
    Node::onEnter();
    shadow = loadSpine("spine_amontillado_p18_sombra");
    if (shadow) {
        AmontilladoReactions::idle(shadow, "reposo", "tap");
        addChild(shadow);
    }
    spine = loadSpine("spine_amontillado_p18_encadenado");
    if (spine) {
        skeleton::TrackEntry* idle = AmontilladoReactions::idle(spine, "reposo", "tap");
        spine->setTrackCompleteListener(idle, [](skeleton::TrackEntry*) { playChains(); });
        addChild(spine);
    }
    // The listener first fires when the idle has gone round once, so the opening sound is started
    // here.
    playChains();
    loadSound(fx, "fx_amontillado_p18_encadenado_tap");
}

bool View_amontillado_P18_fortunato::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (!takeTap(touchInSpine(touch))) return true;
    if (skeleton::TrackEntry* tap = AmontilladoReactions::react(spine, "tap", "reposo")) {
        spine->setTrackEndListener(tap, [](skeleton::TrackEntry*) { playChains(); });
        // The view is armed again when the idle after the tap has come round once.
        spine->setTrackCompleteListener(
            tap->getNext(),
            [self = stage::WeakPtr<View_amontillado_P18_fortunato>(this)](skeleton::TrackEntry*) {
                if (auto* view = self.get()) view->canAnimate = true;
                playChains();
            });
    }
    if (shadow) AmontilladoReactions::react(shadow, "tap", "reposo");
    playSound(fx);
    return true;
}

// Static, so the listeners can call it without holding the view.
void View_amontillado_P18_fortunato::playChains() {
    ORVAudioManager::sharedORVAudioManager()->loadAndPlayFX("fx_amontillado_p18_encadenado", false, 1, "");
}
