/*
 * Plays a timed closing scene. onEnter collects the nodes, then runActions lays out the fades,
 * zooms and steps as sequences counted from entry. Those sequences call back into dim, slowClip,
 * setupBGRIPLight and leave, while update turns the state that dim sets into light depth and
 * ambient grey frame by frame. The nodes and rats have to be found before the actions and lights
 * are built on them. A node may be missing: dim, slowClip and leave then run from a sequence on
 * the page itself, at the same times.
 */
#include "Book/amontillado/amontillado_p24.h"

#include "Book/amontillado/View_amontillado_P24_rat.h"
#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

#include <algorithm>

using namespace stage;

namespace {
const Color3B LAMP(255, 222, 144);
const ORVLighting::Flicker FLAME{0.07f, 0.12f, 0.8f, 1.1f};

// The halo's flicker draws a full 32-bit number over 2^32.
float halfOpen32() {
    return static_cast<float>(Random::next32() / 4294967296.0);
}
} // namespace

void amontillado_p24::registerReaders() {
    ORVReaders::add<View_amontillado_P24_rat, ORVParallax2>();
}

void amontillado_p24::onEnter() {
    ORVTextPage::onEnter();
    auto* parallax = find<ORVParallax2>("parallaxContainer");
    // The sequence in runActions fades the text in from 3 s, so it has to start hidden.
    if (text) text->setOpacity(0);
    if (parallax) {
        parallax->initWithRatios({{4, -1}, {3, 1.5f}, {1.5f, 2.5f}, {0, 0}, {0, 0}, {0, 0}}, 30, -30, 0, -36,
                                 true, true, 0.05f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        layers = parallax->parallaxNode;
    }
    background = find(layers, "background");
    halo = find(background, "halo");
    lightPH = find(background, "lightPH");
    arc = find(layers, "arc");
    esqueletons = find(layers, "esqueletons");
    blackSolid = find(layers, "blackSolid");
    for (const char* name : {"rat1", "rat2"})
        if (auto* rat = find<View_amontillado_P24_rat>(esqueletons, name)) rats.push_back(rat);
    backgroundRIP = find(layers, "backgroundRIP");
    if (Node* dialog = find(backgroundRIP, "dialogPlaceHolder")) loadDialogWithIndex(1, dialog, false);
    runActions();
    // 51 runs, from 0.2 s to 10.2 s.
    schedule(scheduleSelector(&amontillado_p24::setupHalo), 0.2f, 50, 0);
    setupLights();
    // The iPad scene's clip on every device: it animates no positions.
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/amontillado/amontillado_p24_ipad.csb");
    if (timeline) {
        // slowClip uses this pointer 16 s after entry, so the page keeps its own reference until
        // onExit.
        timeline->retain();
        runAction(timeline);
        timeline->play("animation", true);
    }
}

void amontillado_p24::onExit() {
    ORVTextPage::onExit();
    // Pairs with the retain in onEnter. Clearing the pointer afterwards keeps a second exit from
    // releasing it again.
    if (timeline) timeline->release();
    timeline = nullptr;
}

void amontillado_p24::setupLights() {
    for (const char* name : {"background", "arc", "esqueletons"})
        if (auto* lit = ORVEffectSprite::createWithSpriteObject(lookup.find<Sprite>(layers, name)))
            litSprites.push_back(lit);
    // A light that no sprite holds would go with the frame.
    if (litSprites.empty()) return;
    Scene* scene = getScene();
    light = ORVMultiLightEffect::create(scene ? static_cast<Node*>(scene) : this);
    if (!light) return;
    light->setLightColor(LAMP);
    light->setLightCutoffRadius(1400);
    light->setLightHalfRadius(0.8f);
    light->setDepth(lightDepth);
    for (ORVEffectSprite* lit : litSprites) {
        lit->addMultiLightEffect(light);
        // The grey of 150 equals the starting ambientLevel, just as the depth above comes from
        // lightDepth, so the fade in update starts from what is on screen without a jump.
        lit->initLampWithMultipleLights(Color3B(150, 150, 150), "default_NRM.png");
    }
    light->setupCrackling(FLAME.minPeriod, FLAME.maxPeriod, FLAME.minBrightness, FLAME.maxBrightness);
    light->setCrackling(true);
}

// Called by the sequence on backgroundRIP at 28 s, just before that node fades in. The lamp's
// position and ambient are replaced before apply uses them; a visible height of 768 puts it at 384
// * 1.5 = 576, three quarters of the way up.
void amontillado_p24::setupBGRIPLight() {
    if (!layers) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting lamp = ORVLighting::centredLamp({"backgroundRIP"}, 300, FLAME);
    lamp.position = Vec2(visible.width / 2, visible.height / 2 * 1.5f);
    lamp.ambient = Color3B(130, 130, 130);
    lamp.apply(layers, this, lookup);
}

// Opacity lands between about 50 and 70, and s between 0.2 and 0.35. The closing 0.12 s scale is
// over before the next call comes 0.2 s later, so two of them do not fight over the halo.
void amontillado_p24::setupHalo(float) {
    if (!halo) return;
    halo->setOpacity(static_cast<uint8_t>(halfOpen32() * 20 + 50));
    // Half as wide as high at each step, easing to an even scale.
    const float s = halfOpen32() * 0.15f + 0.2f;
    halo->setScaleX(s / 2);
    halo->setScaleY(s);
    halo->runAction(ScaleTo::create(0.12f, halfOpen32() * 0.15f + 0.2f));
}

void amontillado_p24::update(float dt) {
    ORVPage::update(dt);
    // Both values run out together: 400 / 20 and 150 / 7.5 are each 20 s. With dim at 6 s the
    // scene is dark at 26 s, which is when blackSolid starts to fade in.
    if (fading) {
        lightDepth -= 20 * dt;
        ambientLevel -= 7.5f * dt;
        if (lightDepth < 0) {
            fading = false;
            lightDepth = 0;
        }
        if (light) light->setDepth(lightDepth);
        // The last step can carry ambientLevel a little below zero, and a negative number must not
        // reach the unsigned byte, so it is held at 0 first.
        const auto grey = static_cast<uint8_t>(std::max(0, static_cast<int>(ambientLevel)));
        for (ORVEffectSprite* lit : litSprites)
            lit->setAmbientColor(Color3B(grey, grey, grey));
    }
    // Follows the background as it zooms and as the layers move.
    if (light && lightPH && background)
        light->setLightPos(background->convertToWorldSpace(lightPH->getPosition()));
}

// Starts everything at entry, with delays as the only clock. The steps fall at 6 s (dim), 16 s
// (slowClip), 28 s (final background and turn lock) and 41 s (leave). Changing one duration shifts
// whatever follows it in the same sequence, but not the other sequences, so times that must meet
// have to be changed together.
void amontillado_p24::runActions() {
    // The phone's targets are the tablet's times 0.56.
    const float k = manager->isIpad() ? 1.0f : 0.56f;
    auto* zoom = EaseInOut::create(ScaleTo::create(8, 1.2f * k), 2);
    if (arc) arc->runAction(zoom);
    // An action instance drives one target at a time, so the second node gets a copy.
    if (esqueletons) esqueletons->runAction(zoom->clone());
    if (background) background->runAction(EaseInOut::create(ScaleTo::create(8, 0.65f * k), 2));
    if (Node* torchHead = find(background, "torchHead"))
        torchHead->runAction(Sequence::create(DelayTime::create(8), FadeOut::create(8)));
    if (Node* redTint = find(background, "redTint"))
        redTint->runAction(Sequence::create(FadeIn::create(3), DelayTime::create(3), FadeOut::create(4)));

    // The steps of the ending ride on the nodes' sequences; without a node they keep their times
    // on the page.
    auto call = [this](void (amontillado_p24::*step)()) {
        return CallFunc::create([this, step] { (this->*step)(); });
    };
    // The text is in at 3 + 3 = 6 s, when dim runs, then stays 17 s and is gone at 26 s. The
    // branch without text waits the same 6 s.
    if (text)
        text->runAction(Sequence::create(DelayTime::create(3), EaseInOut::create(FadeIn::create(3), 2),
                                         call(&amontillado_p24::dim), DelayTime::create(17),
                                         EaseInOut::create(FadeOut::create(3), 2)));
    else
        runAction(Sequence::create(DelayTime::create(6), call(&amontillado_p24::dim)));
    if (halo)
        halo->runAction(Sequence::create(DelayTime::create(10), FadeOut::create(3), DelayTime::create(3),
                                         call(&amontillado_p24::slowClip)));
    else
        runAction(Sequence::create(DelayTime::create(16), call(&amontillado_p24::slowClip)));
    // Used by just one of the two branches below. In the first it sits in the Spawn and fires as
    // that starts; the Spawn lasts as long as its longest part, 3 s, so leave comes at 28 + 3 + 10
    // = 41 s, matching 28 + 13 in the second.
    auto* lock = CallFunc::create([this] { turnAllowed = false; });
    if (backgroundRIP)
        backgroundRIP->runAction(Sequence::create(
            DelayTime::create(28), call(&amontillado_p24::setupBGRIPLight),
            EaseInOut::create(Spawn::create(FadeIn::create(2), ScaleTo::create(3, 1.1f * k), lock), 2),
            DelayTime::create(10), call(&amontillado_p24::leave)));
    else
        runAction(Sequence::create(DelayTime::create(28), lock, DelayTime::create(13),
                                   call(&amontillado_p24::leave)));
    // Black is full at 28 s, the moment backgroundRIP begins to appear, and clears by 31 s as its
    // zoom ends.
    if (blackSolid)
        blackSolid->runAction(Sequence::create(DelayTime::create(26), FadeIn::create(2), FadeOut::create(3)));
}

void amontillado_p24::dim() {
    fading = true;
    for (View_amontillado_P24_rat* rat : rats)
        rat->startTransition();
}

void amontillado_p24::slowClip() {
    // The scene clip still runs from the entry (a loop never ends), so it is not run again: it
    // changes speed and clip where it stands, and holds the last frame once that has played.
    if (!timeline) return;
    timeline->setTimeSpeed(0.4f);
    timeline->play("animation1", false);
}

void amontillado_p24::leave() {
    // Only while this is the running page (see amontillado_p23::leave).
    if (manager->currentPageNode != this) return;
    manager->setFadeTransition(true);
    // Called on the base by name: turnAllowed has been false since 28 s, so this class's own
    // override would refuse the turn.
    ORVPage::turnForwardPage();
}

void amontillado_p24::turnForwardPage() {
    if (turnAllowed) ORVPage::turnForwardPage();
}

void amontillado_p24::turnBackPage() {
    if (turnAllowed) ORVPage::turnBackPage();
}
