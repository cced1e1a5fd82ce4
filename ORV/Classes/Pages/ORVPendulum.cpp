/*
 * Builds the parts of a swinging lamp for a page to run: an endless swing, an endless pulse, the
 * light's settings and the two sounds. No state is kept here; the caller holds the sound pointers
 * and joins the parts through the callbacks it passes to the two actions.
 */
#include "Pages/ORVPendulum.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"

using namespace stage;

Action* ORVPendulum::swing(std::function<void()> leftToRight, std::function<void()> rightToLeft) {
    return RepeatForever::create(Sequence::create(
        CallFunc::create(std::move(leftToRight)), EaseInOut::create(RotateTo::create(2, -43), 2),
        DelayTime::create(0.04f), CallFunc::create(std::move(rightToLeft)),
        EaseInOut::create(RotateTo::create(2, 43), 2), DelayTime::create(0.04f)));
}

// The delays add up to 0.9 + 0.1 + 1.04 = 2.04 s, the same as a 2 s turn plus its 0.04 s rest in
// swing; change one of them alone and the pulse drifts away from the swing.
Action* ORVPendulum::pulse(std::function<void()> rise, std::function<void()> fall) {
    return RepeatForever::create(Sequence::create(DelayTime::create(0.9f), CallFunc::create(std::move(rise)),
                                                  DelayTime::create(0.1f), CallFunc::create(std::move(fall)),
                                                  DelayTime::create(1.04f)));
}

ORVLighting ORVPendulum::lamp(float depth) {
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
    return lamp;
}

void ORVPendulum::loadSounds(FMOD::Sound*& leftToRight, FMOD::Sound*& rightToLeft) {
    ORVAudioManager* audio = ORVManager::sharedORVManager()->audioManager;
    // Without an audio manager both references keep their old values, so the caller has to start
    // them at null, which play skips.
    if (!audio) return;
    rightToLeft = audio->loadFX("fx_valdemar_p3_pendulo-derechaIzquierda", false, "");
    leftToRight = audio->loadFX("fx_valdemar_p3_pendulo-izquierdaDerecha", false, "");
}

void ORVPendulum::play(FMOD::Sound* sound) {
    ORVAudioManager* audio = ORVManager::sharedORVManager()->audioManager;
    if (sound && audio) audio->playFX(sound, 1);
}
