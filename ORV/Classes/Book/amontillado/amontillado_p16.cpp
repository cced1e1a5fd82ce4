/*
 * Sets up two separate lights on entry: a fixed lamp on the arc, and a light on the page text
 * whose position update copies each frame from the placeholder node. The touch handlers never
 * address that light directly; they move the placeholder and set a flag, and update turns both
 * into position and depth. The rat's nodes, timeline and sound are looked up only when the root
 * property is empty, so their null pointers switch that part off elsewhere.
 */
#include "Book/amontillado/amontillado_p16.h"

#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Pages/ORVTimelines.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void amontillado_p16::onEnter() {
    ORVTextPage::onEnter();
    const std::string layout = NodeCustomProperty::getCustomProperty(this);
    // With a non-empty property ratRect, ratTimeline and fx stay null and onTouchBegan skips the
    // rat, while the text light still follows the finger.
    if (layout.empty()) {
        ratRect = find("background/ratRect");
        ratTimeline = SceneLoader::createTimeline(
            "ORV/assets/ipad/amontillado/p16/prefabs/View_amontillado_P16_rat.csb");
        if (ratTimeline) ratTimeline->retain();
        setBGLight();
        fx = manager->audioManager ? manager->audioManager->loadFX("fx_amontillado_p16_rata", false, "")
                                   : nullptr;
    }
    lightPlaceHolder = find("background/lightPlaceHolder");
    if (text) setTextLight();
}

void amontillado_p16::onExit() {
    ORVTextPage::onExit();
    // Pairs with the retain in onEnter; clearing the pointer afterwards keeps a repeated exit from
    // releasing twice.
    if (ratTimeline) ratTimeline->release();
    ratTimeline = nullptr;
}

void amontillado_p16::setBGLight() {
    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting lamp = ORVLighting::centredLamp({"background/arc"}, 400, {0.07f, 0.12f, 0.5f, 0.9f});
    lamp.position = Vec2(visible.width / 2, visible.height / 4);
    lamp.apply(this, this, lookup);
}

void amontillado_p16::setTextLight() {
    ORVEffectSprite* lit = ORVEffectSprite::createWithSpriteObject(text);
    Scene* scene = getScene();
    textLight = lit ? ORVMultiLightEffect::create(scene ? static_cast<Node*>(scene) : this) : nullptr;
    // Also covers a failed sprite, since no light is created without one; below here both lit and
    // textLight exist.
    if (!textLight) return;
    textLight->setLightColor(Color3B(224, 201, 164));
    textLight->setBrightness(0.9f);
    textLight->setDepth(0);
    textLight->setLightCutoffRadius(1400);
    textLight->setLightHalfRadius(0.8f);
    lit->addMultiLightEffect(textLight);
    lit->initLampWithMultipleLights(Color3B(0, 0, 0), "default_NRM.png");
}

void amontillado_p16::update(float dt) {
    ORVPage::update(dt);
    if (!textLight) return;
    if (lightPlaceHolder) textLight->setLightPos(lightPlaceHolder->getPosition());
    // Up to about 180 in 0.45 s while a finger is down, back to about 0 in 1.6 s after.
    const float depth = textLight->getDepth();
    if (touching) {
        // The limit is tested before the step, so depth can pass it by less than one step: at 60
        // frames a second 179 becomes about 185.7 and then holds.
        if (depth < 180) textLight->setDepth(depth + 400 * dt);
    } else if (depth > 0) {
        textLight->setDepth(depth - 110 * dt);
    }
}

bool amontillado_p16::onTouchBegan(Touch* touch, Event*) {
    // The touch as it comes, compared with boxes in their parents' space: the background and
    // the placeholders stand at the origin, unscaled.
    const Vec2 location = touch->getLocation();
    if (ratRect && ratRect->getBoundingBox().containsPoint(location) && canAnimate) {
        // Cleared before the clip starts and set again by its end callback, so taps during a run
        // are ignored. The weak pointer covers a page that is gone by then.
        canAnimate = false;
        ORVTimelines::replay(this, ratTimeline, "animation", false, [self = WeakPtr<amontillado_p16>(this)] {
            if (amontillado_p16* page = self.get()) page->canAnimate = true;
        });
        if (fx && manager->audioManager) manager->audioManager->playFX(fx, 1);
    }
    if (lightPlaceHolder && location != lightPlaceHolder->getPosition()) {
        // Finger moves are ignored during the 0.2 s glide, otherwise they would compete with
        // MoveTo for the placeholder's position.
        canFollow = false;
        lightPlaceHolder->runAction(
            Sequence::create(MoveTo::create(0.2f, location), CallFunc::create([this] { canFollow = true; })));
    }
    touching = true;
    return true;
}

void amontillado_p16::onTouchMoved(Touch* touch, Event*) {
    if (canFollow && lightPlaceHolder) lightPlaceHolder->setPosition(touch->getLocation());
}

void amontillado_p16::onTouchEnded(Touch*, Event*) {
    touching = false;
}
