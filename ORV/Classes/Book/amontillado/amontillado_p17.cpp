/*
 * Loads the two chain sounds and lights the background and both chains with one lamp on entry,
 * then waits for a touch. That touch clears canAnimate, which nothing here sets again, and starts
 * the movements, sounds, music change and vibrations together. From then on the timing rests on
 * delays inside the actions, not on update.
 */
#include "Book/amontillado/amontillado_p17.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"

using namespace stage;

void amontillado_p17::onEnter() {
    ORVTextPage::onEnter();
    if (ORVAudioManager* audio = manager->audioManager) {
        chainFx1 = audio->loadFX("fx_amontillado_p17_cadena1", false, "");
        chainFx2 = audio->loadFX("fx_amontillado_p17_cadena2", false, "");
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting lamp = ORVLighting::centredLamp({"background", "background/chain1", "background/chain2"}, 400,
                                                {0.07f, 0.12f, 0.6f, 0.9f});
    lamp.position = Vec2(visible.width / 2, visible.height / 4);
    lamp.ambient = Color3B(130, 130, 130);
    lamp.apply(this, this, lookup);
}

bool amontillado_p17::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    canAnimate = false;
    // MoveBy is relative, so the chain ends 1960 left of and 9 below wherever the layout put it; a
    // second run would push it further.
    if (Node* chain = find("background/chain1"))
        chain->runAction(EaseElasticOut::create(MoveBy::create(0.8f, Vec2(-1960, -9)), 0.7f));
    if (Node* chain = find("background/chain2"))
        chain->runAction(Sequence::create(
            DelayTime::create(1), EaseElasticOut::create(MoveBy::create(0.8f, Vec2(1708, 60)), 0.7f)));
    if (ORVAudioManager* audio = manager->audioManager) {
        // Both sounds start with the touch, although the second chain itself waits a second before
        // moving.
        if (chainFx1) audio->playFX(chainFx1, 1);
        if (chainFx2) audio->playFX(chainFx2, 1);
        audio->fadeOutMusicWithDurationAndChangeMusicTo(1, "track_amontillado", 6);
    }
    Device::vibrate(0.5f);
    // Falls 0.1 s into the second chain's move, which starts at 1 s; the first vibration goes with
    // the first chain.
    runAction(Sequence::create(DelayTime::create(1.1f), CallFunc::create([] { Device::vibrate(0.5f); })));
    return true;
}
