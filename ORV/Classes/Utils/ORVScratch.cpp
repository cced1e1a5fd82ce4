/*
 * Draws the cover into an off-screen canvas and rubs it out there, so the picture underneath shows
 * through. The touch handlers only place the brush, start particles and raise the sound; update
 * does the erasing while `touching` is set. From back to front the layer holds the brush, the
 * revealed picture, the canvas and the particle area, while the cover itself leaves the tree. A
 * missing canvas, brush, sound or manager turns off just the steps that need it.
 */
#include "Utils/ORVScratch.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVSingleTouch.h"
#include "fmod/Channel.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Renderer.h"

#include <cstdlib>

using namespace stage;

ORVScratch* ORVScratch::create() {
    return createRef<ORVScratch>();
}

bool ORVScratch::init() {
    if (!Node::init()) return false;
    installSingleTouchListener(this);
    return true;
}

float ORVScratch::brushScaleOf(const std::string& customProperty) {
    // strtod reads a leading number and ignores the rest: "1.5abc" gives 1.5, and "abc" gives 0
    // and so a scale of 1.
    const double scale = std::strtod(customProperty.c_str(), nullptr);
    return scale == 0 ? 1.0f : static_cast<float>(scale);
}

void ORVScratch::onEnter() {
    Node::onEnter();
    // Fetched before setUp, because setFX reaches the audio manager through it.
    manager = ORVManager::sharedORVManager();
    // Once: a second enter would start a second sound, take the canvas for the cover and add a
    // second canvas.
    if (_setUp) return;
    // Set before the work, so a layer with too few children is not tried again at a later enter.
    _setUp = true;
    setUp();
}

void ORVScratch::setUp() {
    const std::vector<Node*> children = getChildren();
    if (children.size() < 2) {
        log("ORVScratch '%s': %zu children, needs the revealed picture and the cover; it does nothing",
            getName().c_str(), children.size());
        return;
    }
    setFX(SOUND);
    const float scale = brushScaleOf(NodeCustomProperty::getCustomProperty(this));

    Node* revealed = children[0];
    cover = children[1];
    brush = children.size() > 2 ? dynamic_cast<Sprite*>(children[2]) : nullptr;
    if (children.size() > 2 && !brush)
        log("ORVScratch '%s': child 2 is not a picture; the default brush is used", getName().c_str());
    const bool newBrush = !brush;
    if (newBrush) brush = Sprite::create(DEFAULT_BRUSH);

    particleArea = getChildByName("particleRect");
    if (particleArea) {
        hasParticleArea = true;
        particleArea->setLocalZOrder(4);
    }
    if (brush) {
        brush->setScale(scale);
        // A brush from the scene is a child already; only a newly made one has to be added.
        if (newBrush) addChild(brush);
        // The brush adds no colour of its own and scales what is there by one minus its alpha:
        // canvas alpha 0.8 under brush alpha 0.25 becomes 0.6.
        brush->setBlendFunc(BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA});
        brush->setLocalZOrder(0);
    }

    const Size size = revealed->getContentSize();
    canvas = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (canvas) {
        // Half of the truncated size, to match the canvas: a picture 301.6 wide gives a canvas of
        // 301 and an x of 150.5.
        canvas->setPosition(static_cast<float>(static_cast<int>(size.width)) / 2,
                            static_cast<float>(static_cast<int>(size.height)) / 2);
        addChild(canvas, 3);
    } else {
        log("ORVScratch '%s': the revealed picture has no size; nothing to scratch", getName().c_str());
    }
    revealed->setLocalZOrder(1);
    cover->setLocalZOrder(2);

    // Taken before removeChild, which gives up the tree's hold on the cover; drawCover needs it
    // again at every reset.
    _heldCover = cover;
    removeChild(cover, true);
    drawCover();
}

void ORVScratch::drawCover() {
    if (!canvas || !cover) return;
    // Starting from a fully transparent canvas discards all earlier scratches.
    canvas->beginWithClear(0, 0, 0, 0);
    canvas->visitInto(cover);
    canvas->end();
}

void ORVScratch::resetScratch() {
    drawCover();
}

void ORVScratch::update(float dt) {
    Node::update(dt);
    // There is one stamp per frame at the brush's latest position, so of several moves between two
    // frames only the last one leaves a mark.
    if (!touching || !canvas || !brush) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    canvas->begin();
    // Alpha only: the brush's blend takes coverage away and leaves the colours as they are.
    renderer->addColorMaskCommand(false, false, false, true);
    canvas->visitInto(brush);
    // Colour writes have to come back on, or whatever is drawn next would change alpha only.
    renderer->addColorMaskCommand(true, true, true, true);
    canvas->end();
}

bool ORVScratch::onTouchBegan(Touch* touch, Event*) {
    touching = true;
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (brush) brush->setPosition(p);
    // p is in layer space, the same space as the bounding box of a direct child.
    if (hasParticleArea && particleArea->getBoundingBox().containsPoint(p)) {
        throwParticles(p, 1.0f);
        soundPulse(PULSE_AFTER_BEGIN);
    }
    return true;
}

void ORVScratch::onTouchMoved(Touch* touch, Event*) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // The count goes up only for moves inside the area and carries over from one touch to the
    // next: four moves do nothing, the fifth throws a burst and starts again from 0.
    if (hasParticleArea && particleArea->getBoundingBox().containsPoint(p) &&
        ++moveCount == MOVES_PER_BURST) {
        moveCount = 0;
        throwParticles(p, manager && manager->isIpad() ? 1.0f : 0.5f);
    }
    // Unlike the pulse at touch begin, this one does not depend on the particle area. Moves less
    // than 0.1 s apart keep the sound running without a gap.
    soundPulse(PULSE_AFTER_MOVE);
    if (brush) brush->setPosition(p);
}

void ORVScratch::onTouchEnded(Touch*, Event*) {
    // Silences at once; a pulse still waiting merely sets the volume to 0 again.
    muteFX();
    touching = false;
}

void ORVScratch::throwParticles(const Vec2& p, float scale) {
    Node* root = manager ? manager->currentPageNode : nullptr;
    if (!root) return;
    ParticleSystem* burst = ParticleSystem::create(PARTICLES);
    if (!burst) return;
    // The burst hangs on the page root, so the point goes from layer space through world space
    // into the root's space.
    burst->setPosition(root->convertToNodeSpace(convertToWorldSpace(p)));
    burst->setScale(scale);
    burst->resetSystem();
    burst->setAutoRemoveOnFinish(true);
    root->addChild(burst);
}

void ORVScratch::soundPulse(float seconds) {
    if (!soundChannel) return;
    // Otherwise the older pulse would cut this one short: after a begin at 0 s and a move at 0.15
    // s, the mute comes at 0.25 s and not at 0.2 s.
    stopActionByTag(SOUND_PULSE_TAG);
    soundChannel->setVolume(1);
    Action* pulse =
        runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { muteFX(); })));
    if (pulse) pulse->setTag(SOUND_PULSE_TAG);
}

void ORVScratch::setFX(const std::string& name) {
    ORVAudioManager* audio = manager ? manager->audioManager : nullptr;
    // Without a manager or its audio manager the channel stays null, and the pulses and mutes do
    // nothing.
    soundChannel = audio ? audio->loadAndPlayFX(name, true, 1, "") : nullptr;
    muteFX();
}

void ORVScratch::muteFX() {
    if (soundChannel) soundChannel->setVolume(0);
}
