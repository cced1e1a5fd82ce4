/*
 * Pans a street scene into place and then accepts a single tap. The pan waits for the page
 * transition to end, and the callback at its end both enables the tap and fades in the text.
 * onTouchBegan uses up that permission, moves the figures aside and plays the greeting loaded in
 * onEnter.
 */
#include "Book/amontillado/amontillado_p4.h"

#include "Book/amontillado/View_amontillado_P4_fireworks.h"
#include "Book/amontillado/View_amontillado_P4_fortunato.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void amontillado_p4::registerReaders() {
    ORVReaders::add<View_amontillado_P4_fortunato, View_amontillado_P4_fireworks>();
}

void amontillado_p4::onEnter() {
    ORVTextPage::onEnter();
    if (text) text->setOpacity(0);
    if (ORVAudioManager* audio = manager->audioManager) {
        audio->loadAndPlayFX("fx_amontillado_p4_bullicio", true, 1, "");
        greetingFx = audio->loadFX("fx_amontillado_p4_saludo", false, "");
    }
}

void amontillado_p4::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    moveBg();
}

// The background goes to a fixed point while the characters rise by a relative amount, with equal
// delay and duration so the two moves stay in step. The tap opens 3.5 + 5 = 8.5 s after the
// transition; without a background it stays closed.
void amontillado_p4::moveBg() {
    Node* background = find("background");
    characters = find(background, "characters");
    const float width = Director::getInstance()->getVisibleSize().width;
    if (background)
        background->runAction(Sequence::create({
            DelayTime::create(PAN_DELAY),
            EaseInOut::create(MoveTo::create(PAN_SECONDS, Vec2(width / 2, 0)), 2),
            CallFunc::create([this] {
                tapEnabled = true;
                if (text) text->runAction(EaseInOut::create(FadeIn::create(TEXT_FADE_SECONDS), 2));
            }),
        }));
    if (characters)
        characters->runAction(
            Sequence::create({DelayTime::create(PAN_DELAY),
                              EaseInOut::create(MoveBy::create(PAN_SECONDS, Vec2(0, RISE)), 2)}));
}

bool amontillado_p4::onTouchBegan(Touch*, Event*) {
    if (!tapEnabled) return true;
    // Cleared before the moves start: they are relative, so a second tap would push the figures
    // further out.
    tapEnabled = false;
    // Each steps aside by its own distance; the boy and the girl show their figures as they go.
    const struct {
        const char* name;
        float by;
        bool figure;
    } steps[] = {{"boy", -380, true}, {"girl", 400, true}, {"fortunatoSpine", -150, false}};
    for (const auto& step : steps) {
        Node* who = find(characters, step.name);
        if (!who) continue;
        who->runAction(EaseInOut::create(MoveBy::create(STEP_ASIDE_SECONDS, Vec2(step.by, 0)), 2));
        // front() on an empty list is undefined, hence the check for children.
        if (step.figure && !who->getChildren().empty())
            who->getChildren().front()->runAction(FadeIn::create(STEP_ASIDE_SECONDS));
    }
    if (greetingFx && manager->audioManager) manager->audioManager->playFX(greetingFx, 1);
    return true;
}
