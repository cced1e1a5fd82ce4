#include "Book/valdemar/valdemar_p3.h"

#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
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
    ORVEffectSprite* lit = ORVEffectSprite::createWithSpriteObject(pendulum);
    if (!lit) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    light = ORVMultiLightEffect::create(getScene() ? static_cast<Node*>(getScene()) : this);
    if (!light) return;
    light->setLightColor(Color3B(255, 222, 144));
    light->setLightCutoffRadius(500);
    light->setLightHalfRadius(0.8f);
    light->setBrightness(10);
    light->setDepth(depth);
    light->setLightPos(Vec2(visible.width / 2, 0.9f * visible.height / 2));
    lit->addMultiLightEffect(light);
    lit->initLampWithMultipleLights(Color3B(100, 100, 100), "default_NRM.png");
}

void valdemar_p3::depthUp(float) {
    depth += 3;
    if (light) light->setDepth(depth);
}

void valdemar_p3::depthDown(float) {
    depth -= 3;
    if (light) light->setDepth(depth);
}
