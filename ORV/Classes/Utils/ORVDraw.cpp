/*
 * Lets the reader paint with touches: brush sprites, called dabs, are stamped into a render
 * texture, or wipe it when drawMode is off. The touch handlers get each dab from
 * getSpriteWithProperties and pass it to drawDab between begin and end of the canvas, which exists
 * only after onEnter. touchParticles links each touch to its particle system until the touch ends.
 * Moves also set a flag that update reads to fade the paint sound in and out.
 */
#include "Utils/ORVDraw.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVMenuScene.h"
#include "fmod/Channel.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/BlendFunc.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"

#include <algorithm>

using namespace stage;

namespace {
float brushValue(bool random, float min, float max) {
    return random ? min + static_cast<float>(Random::unit()) * (max - min) : min;
}
} // namespace

ORVDraw* ORVDraw::create() {
    return createRef<ORVDraw>();
}

bool ORVDraw::init() {
    if (!Node::init()) return false;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
        onTouchesCancelled(t, e);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ORVDraw::onEnter() {
    Node::onEnter();
    const Size visible = Director::getInstance()->getVisibleSize();
    const int w = static_cast<int>(visible.width), h = static_cast<int>(visible.height);
    canvas = RenderTexture::create(w, h, Texture2D::PixelFormat::RGBA8888);
    if (canvas) {
        // Centred at half its size so that canvas positions agree with this node's coordinates, in
        // which the dabs are placed.
        canvas->setPosition(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
        addChild(canvas);
    }
    ORVMenuScene* menu = ORVMenuScene::sharedORVMenuScene();
    // Passing this node as the owner lets onExit take back its own listener and no other.
    menu->setOnHideMenuAnimationEndedEventListener([this] { removeAllParticles(); }, this);
    _menu = menu;
}

void ORVDraw::onExit() {
    // Only while it is still ours: the next page's painting may have set its own already. The menu
    // it was given to may be gone (the book torn down); no new one is made for this.
    if (ORVMenuScene* menu = _menu.get()) menu->removeOnHideMenuAnimationEndedEventListener(this);
    _menu.reset();
    Node::onExit();
}

float ORVDraw::getBrushOpacity() const {
    return brushValue(brushOpacityRandom, brushOpacityMin, brushOpacityMax);
}
float ORVDraw::getBrushRotation() const {
    return brushValue(brushRotationRandom, brushRotationMin, brushRotationMax);
}
float ORVDraw::getBrushScaleDraw() const {
    return brushValue(brushScaleDrawRandom, brushScaleDrawMin, brushScaleDrawMax);
}
float ORVDraw::getBrushScaleErase() const {
    return brushValue(brushScaleEraseRandom, brushScaleEraseMin, brushScaleEraseMax);
}

Sprite* ORVDraw::getSpriteWithProperties() const {
    Sprite* dab = Sprite::create(brushFile);
    if (!dab) return nullptr;
    // The fraction is dropped and only the low byte kept: 128.7 gives 128, but 256 would wrap to
    // 0, so the brush opacities belong in 0 to 255.
    dab->setOpacity(static_cast<uint8_t>(static_cast<int>(getBrushOpacity()) & 0xff));
    dab->setRotation(getBrushRotation());
    if (useBrushColor) dab->setColor(brushColor);
    dab->setScale(drawMode ? getBrushScaleDraw() : getBrushScaleErase());
    // Erasing multiplies the canvas by one minus the dab's alpha.
    if (!drawMode) dab->setBlendFunc(BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA});
    return dab;
}

bool ORVDraw::chechTouch(const Touch* touch) const {
    if (!canDraw) return false;
    // An optional child named "rect" limits the painting area; without it the whole node accepts
    // touches. Its bounding box is in this node's coordinates, hence the conversion of the touch.
    const Node* rect = getChildByName("rect");
    return !rect || rect->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}

// Call it between begin and end of the canvas. A null dab, as when the brush picture cannot be
// loaded, is skipped.
void ORVDraw::drawDab(Sprite* dab, const Vec2& at) {
    if (!dab || !canvas) return;
    dab->setPosition(at);
    canvas->visitInto(dab);
}

void ORVDraw::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    for (Touch* touch : touches) {
        if (!chechTouch(touch) || !canvas) continue;
        const Vec2 at = convertToNodeSpace(touch->getLocation());
        // Each dab is a new sprite with its own random values, so several dabs on one spot can
        // differ in opacity, angle and scale.
        for (int i = 0; i < dabsPerTouch; ++i) {
            canvas->begin();
            drawDab(getSpriteWithProperties(), at);
            canvas->end();
        }
    }
    // Runs for all touches, also those outside the painting area, so that a touch sliding in later
    // already has its particle system.
    for (Touch* touch : touches)
        createParticle(touch);
}

void ORVDraw::createParticle(Touch* touch) {
    if (particleFile.empty()) return;
    particlesActive = true;
    ParticleSystem* system = ParticleSystem::create(particleFile);
    if (!system) return;
    touchParticles[touch] = system;
    system->setPositionType(ParticleSystem::PositionType::FREE);
    // Parked far off the screen until a drawing move gives it a real position, so a tap without
    // movement shows no particles.
    system->setPosition(-10000, -10000);
    system->setScale(particleScale);
    addChild(system);
}

void ORVDraw::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    for (Touch* touch : touches) {
        const Vec2 current = convertToNodeSpace(touch->getLocation());
        const Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
        const auto found = touchParticles.find(touch);
        ParticleSystem* system = found == touchParticles.end() ? nullptr : found->second;
        // Leaving the area stops the particles and the stroke; the reset further down starts them
        // again when the touch comes back.
        if (!chechTouch(touch)) {
            if (system && system->isActive()) system->stopSystem();
            continue;
        }
        if (system && !system->isActive()) system->resetSystem();
        if (!canvas) continue;
        canvas->begin();
        const float d = current.distance(previous);
        if (d > 1) {
            // From the current point back towards the previous one, one dab per whole point; the
            // previous point itself had the last move's first dab.
            const int n = static_cast<int>(d);
            // The dabs stay referenced after the canvas pass ends, until the next stroke clears
            // the list.
            strokeDabs.clear();
            for (int i = 0; i < n; ++i)
                strokeDabs.emplace_back(getSpriteWithProperties());
            for (int i = 0; i < n; ++i) {
                // For a move of 3.5 points n is 3, and the dabs lie 0, 1 and 2 points back from
                // the current position. Moves of one point or less draw nothing.
                const Vec2 at = current + (previous - current) * (static_cast<float>(i) / d);
                drawDab(strokeDabs[static_cast<std::size_t>(i)].get(), at);
                if (drawMode && particlesActive && system) system->setPosition(at);
            }
            moving = true;
        }
        canvas->end();
    }
}

void ORVDraw::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    removeParticle(touches);
}

void ORVDraw::onTouchesCancelled(const std::vector<Touch*>& touches, Event*) {
    removeParticle(touches);
}

void ORVDraw::removeParticle(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        const auto found = touchParticles.find(touch);
        if (found == touchParticles.end()) continue;
        removeParticleLogic(found->second);
        // The touch is forgotten at once, while its system lives on for the two seconds set in
        // removeParticleLogic.
        touchParticles.erase(found);
    }
}

void ORVDraw::removeParticleLogic(ParticleSystem* particleSystem) {
    if (!particleSystem) return;
    particleSystem->stopSystem();
    // Held weakly because the system may already be gone when the delay is over. The delay gives
    // particles already emitted time to fade after the emitter stops.
    WeakPtr<ParticleSystem> system(particleSystem);
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([system] {
                                   if (ParticleSystem* s = system.get()) s->removeFromParent();
                               })));
}

// Runs when the menu's hiding animation has ended and removes the systems without a fade. Those of
// ended touches are no longer in the map and leave by their own delay.
void ORVDraw::removeAllParticles() {
    for (auto& [touch, system] : touchParticles)
        system->removeFromParent();
    touchParticles.clear();
}

void ORVDraw::update(float dt) {
    Node::update(dt);
    if (!paintChannel) return;
    if (moving) {
        idleTime = 0;
        // Touch moves set the flag and this counter clears it after passing 10, so short gaps
        // between move events do not count as a pause.
        if (movingFrames > 10) {
            movingFrames = 0;
            moving = false;
        }
        ++movingFrames;
        if (paintVolume < 1) {
            // Rises by 1.5 a second, so silence to full volume takes about 0.67 seconds.
            paintVolume = std::clamp(paintVolume + 1.5f * dt, 0.0f, 1.0f);
            paintChannel->setVolume(paintVolume);
        }
    } else {
        idleTime += dt;
        // The fade waits for 0.02 idle seconds, then falls by 2.5 a second: 0.4 seconds from full
        // volume to silence.
        if (idleTime >= 0.02f && paintVolume > 0) {
            paintVolume = std::clamp(paintVolume - 2.5f * dt, 0.0f, 1.0f);
            paintChannel->setVolume(paintVolume);
        }
    }
}

void ORVDraw::setPaintFX(const std::string& name) {
    ORVManager* manager = ORVManager::existingInstance();
    ORVAudioManager* audio = manager ? manager->audioManager : nullptr;
    paintChannel = audio ? audio->loadAndPlayFX(name, true, 1, "") : nullptr;
    // The sound starts silent and update raises its volume once a stroke moves. Without an audio
    // manager the channel is null and update leaves the sound alone.
    if (paintChannel) paintChannel->setVolume(0);
}
