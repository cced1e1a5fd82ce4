/*
 * Stages the graveyard page's entrance: the text starts transparent, and on the tablet it fades in
 * at once while two dialog images follow on their own delays. The fog is set up for both layouts,
 * and is run ahead inside onEnter() before the page is first drawn.
 */
#include "Book/alone/alone_p2.h"

#include "Book/alone/View_alone_P2_scene.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

namespace {
// Waits `delay` seconds, then fades in over `seconds`, eased at both ends.
FiniteTimeAction* fadeInAfter(float delay, float seconds) {
    return Sequence::create(DelayTime::create(delay), EaseInOut::create(FadeIn::create(seconds), 2));
}
} // namespace

void alone_p2::registerReaders() {
    ORVReaders::add<View_alone_P2_scene>();
}

void alone_p2::onEnter() {
    ORVTextPage::onEnter();
    if (text) text->setOpacity(0);
    // On the phone the text and the dialogs stay hidden for the whole visit.
    if (manager->isIpad()) {
        if (text) text->runAction(EaseInOut::create(FadeIn::create(2), 2));
        showDialogs();
    }
    spreadFog();
}

void alone_p2::showDialogs() {
    Node* a = Node::create();
    Node* b = Node::create();
    // Each dialog gets its own empty holder, so the first child found there can only be that
    // dialog's image.
    loadDialogWithIndex(1, a, false);
    loadDialogWithIndex(2, b, false);
    // A dialog image that is not there is skipped, and takes no room beside the other.
    auto first = [](Node* holder) {
        return holder->getChildren().empty() ? nullptr : dynamic_cast<Sprite*>(holder->getChildren().front());
    };
    dialog1 = first(a);
    dialog2 = first(b);
    const float w1 = dialog1 ? dialog1->getContentSize().width : 0;
    const float w2 = dialog2 ? dialog2->getContentSize().width : 0;
    a->setPosition(580, 1465);
    // Half of each width keeps centred images edge to edge: widths 400 and 300 put b at 580 + 200
    // + 150 = 930, and both edges meet at 780.
    b->setPosition(a->getPositionX() + w1 / 2 + w2 / 2, 1465);
    addChild(a);
    addChild(b);
    if (dialog1) {
        dialog1->setOpacity(0);
        dialog1->runAction(fadeInAfter(7, 2));
    }
    if (dialog2) {
        dialog2->setOpacity(0);
        // Starts at 9 s, just as the first dialog's fade from 7 s is over.
        dialog2->runAction(fadeInAfter(9, 2));
    }
}

void alone_p2::spreadFog() {
    Node* background = find("background");
    auto* fogRight = find<ParticleSystem>(background, "fogRight");
    auto* fogLeft = find<ParticleSystem>(background, "fogLeft");
    for (ParticleSystem* fog : {fogRight, fogLeft}) {
        if (!fog) continue;
        fog->setLife(90);
        fog->setLifeVar(10);
        fog->setEmissionRate(3);
        fog->setSpeed(30);
    }
    // Already spread over the screen on the first frame.
    for (int pass = 0; pass < 800; ++pass) {
        // 800 steps of 0.1 s run 80 s of fog, which is the shortest life set above (90 less 10),
        // so the earliest particles are still there when the page shows.
        if (fogLeft) fogLeft->update(0.1f);
        if (fogRight) fogRight->update(0.1f);
    }
}
