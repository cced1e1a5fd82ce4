#include "Book/credits/credits_p1.h"

#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVScroll.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void credits_p1::onEnter() {
    ORVTextPage::onEnter();
    const Size visible = Director::getInstance()->getVisibleSize();
    maxY = (visible.height / 2) * 4;
    minY = -(visible.height / 2) * 1.5f;
    duration = 25;
    textPH = find("textPH");
    if (textPH) {
        textPH->setAnchorPoint(Vec2(0.5f, 0.5f));
        textPH->setContentSize(visible);
        textPH->setPosition(visible.width / 2, minY);
        lastY = textPH->getPositionY();
        // Centred on the holder, so it starts below the screen.
        if (text) {
            text->removeFromParent();
            textPH->addChild(text);
        }
        ORVScroll::sharedORVScroll()->initScroll(0, 0, minY, maxY, 1, textPH);
        animateCredits();
    }

    auto play = [this](FMOD::Sound** sound) {
        return CallFunc::create([this, sound] {
            if (*sound && manager->audioManager) manager->audioManager->playFX(*sound, 1);
        });
    };
    auto* swing = RepeatForever::create(Sequence::create(
        play(&fxLeftToRight), EaseInOut::create(RotateTo::create(2, -43), 2), DelayTime::create(0.04f),
        play(&fxRightToLeft), EaseInOut::create(RotateTo::create(2, 43), 2), DelayTime::create(0.04f)));
    // Half a swing long: the light rises and sinks back in the middle of every half swing.
    runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.9f),
        CallFunc::create([this] { schedule(scheduleSelector(&credits_p1::depthUp), 0.01f, 10, 0); }),
        DelayTime::create(0.1f),
        CallFunc::create([this] { schedule(scheduleSelector(&credits_p1::depthDown), 0.01f, 10, 0); }),
        DelayTime::create(1.04f))));
    pendulum = find("background/pendulum");
    if (pendulum) pendulum->runAction(swing);
    setLight();
    if (ORVAudioManager* audio = manager->audioManager) {
        fxRightToLeft = audio->loadFX("fx_valdemar_p3_pendulo-derechaIzquierda", false, "");
        fxLeftToRight = audio->loadFX("fx_valdemar_p3_pendulo-izquierdaDerecha", false, "");
    }
}

void credits_p1::setLight() {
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

void credits_p1::depthUp(float) {
    depth += 3;
    if (light) light->setDepth(depth);
}

void credits_p1::depthDown(float) {
    depth -= 3;
    if (light) light->setDepth(depth);
}

void credits_p1::animateCredits() {
    if (!textPH) return;
    const float y = textPH->getPositionY();
    // The same average speed wherever it starts: maxY every 25 s.
    const float time = std::max(0.0f, duration - (y / maxY) * duration);
    textPH->runAction(
        Sequence::create(EaseIn::create(MoveTo::create(time, Vec2(textPH->getPositionX(), maxY)), 2)));
}

void credits_p1::update(float dt) {
    ORVPage::update(dt);
    if (settling && textPH) {
        const float d = lastY - textPH->getPositionY();
        if (d > -2 && d < 2) {
            settling = false;
            animateCredits();
        }
        lastY = textPH->getPositionY();
    }
    ORVScroll::sharedORVScroll()->update(dt);
}

bool credits_p1::onTouchBegan(Touch* touch, Event* event) {
    settling = false;
    if (textPH) textPH->stopAllActions();
    ORVScroll::sharedORVScroll()->onTouchBegan(touch, event);
    return true;
}

void credits_p1::onTouchMoved(Touch* touch, Event* event) {
    ORVScroll::sharedORVScroll()->onTouchMoved(touch, event);
}

void credits_p1::onTouchEnded(Touch* touch, Event* event) {
    settling = true;
    ORVScroll::sharedORVScroll()->onTouchEnded(touch, event);
}

void credits_p1::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}
