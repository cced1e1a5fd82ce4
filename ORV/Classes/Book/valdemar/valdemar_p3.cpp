#include "Book/valdemar/valdemar_p3.h"

#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p3::onEnter() {
    ORVTextPage::onEnter();
    // The sounds are loaded below, before the first step of the swing calls them.
    auto play = [this](FMOD::Sound* valdemar_p3::*sound) {
        return CallFunc::create([this, sound] {
            if (this->*sound && manager->audioManager) manager->audioManager->playFX(this->*sound, 1);
        });
    };
    auto* rise = CallFunc::create([this] { schedule(scheduleSelector(&valdemar_p3::depthUp), 0.01f, 10, 0); });
    auto* fall = CallFunc::create([this] { schedule(scheduleSelector(&valdemar_p3::depthDown), 0.01f, 10, 0); });
    auto* swing = RepeatForever::create(Sequence::create(
        play(&valdemar_p3::fxLeftToRight), EaseInOut::create(RotateTo::create(2, -43), 2), DelayTime::create(0.04f),
        play(&valdemar_p3::fxRightToLeft), EaseInOut::create(RotateTo::create(2, 43), 2), DelayTime::create(0.04f)));
    // As long as half a swing: the light pulses while the pendulum passes the middle.
    runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.9f), rise, DelayTime::create(0.1f), fall,
                                                     DelayTime::create(1.04f))));
    pendulum = find<Sprite>("background/pendulum");
    if (pendulum) pendulum->runAction(swing);
    setLight();
    if (ORVAudioManager* audio = manager->audioManager) {
        fxRightToLeft = audio->loadFX("fx_valdemar_p3_pendulo-derechaIzquierda", false, "");
        fxLeftToRight = audio->loadFX("fx_valdemar_p3_pendulo-izquierdaDerecha", false, "");
    }
}

void valdemar_p3::setLight() {
    if (!pendulum) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting lamp;
    lamp.sprites = {"background/pendulum"};
    lamp.color = Color3B(255, 222, 144);
    lamp.cutoffRadius = 500;
    lamp.halfRadius = 0.8f;
    lamp.brightness = 10;
    lamp.depth = depth;
    lamp.position = Vec2(visible.width / 2, 0.9f * visible.height / 2);
    lamp.ambient = Color3B(100, 100, 100);
    light = lamp.apply(this, this, lookup);
}

void valdemar_p3::depthUp(float) {
    depth += 3;
    if (light) light->setDepth(depth);
}

void valdemar_p3::depthDown(float) {
    depth -= 3;
    if (light) light->setDepth(depth);
}
