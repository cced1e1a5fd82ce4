/*
 * Runs as the current scene while one scene gives way to another, then hands over through
 * replaceScene. The base retains both scenes, advances a clock in update and passes the progress
 * to progressed, where subclasses move, hide or cover them; drawScenes then draws them, as they
 * are not the transition's own children. The outgoing scene is whichever one the director is
 * running at init, so a transition has to be created while that scene is still current. onEnter
 * starts the incoming scene, finish resets both and asks for the replacement, and onExit ends the
 * callbacks according to whether finish was reached.
 */
#include "stage/transitions/TransitionScene.h"

#include "stage/actions/ActionGrid.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
// Owns t until init succeeds. A failed init deletes it, and the destructor releases whatever was
// already retained; on success the caller gets an autoreleased object.
template <class T, class Init> T* makeTransition(T* t, Init&& init) {
    if (!init(*t)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

Size winSize() {
    Director* d = Director::existingInstance();
    return d ? d->getWinSize() : Size();
}
} // namespace

// ---- TransitionScene ------------------------------------------------------------------------

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return makeTransition(new TransitionScene(),
                          [&](TransitionScene& t) { return t.initWithDuration(duration, scene); });
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    // A zero duration is accepted: getProgress then reports 1 from the start and the first update
    // finishes the transition.
    if (!Scene::init() || !scene || duration < 0) return false;
    Scene* running = Director::getInstance()->getRunningScene();
    if (running == scene) {
        log("TransitionScene: the incoming scene is already running");
        return false;
    }
    _duration = duration;
    _inScene = scene;
    _inScene->retain();
    _outScene = running;
    // With nothing running yet, an empty scene stands in, so the later methods can use _outScene
    // without null checks.
    if (!_outScene) _outScene = Scene::create();
    _outScene->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

float TransitionScene::getProgress() const {
    // Half a second into a two-second transition gives 0.25. A late frame is held at 1, and a zero
    // duration never reaches the division.
    return _duration > 0 ? std::min(1.0f, _elapsed / _duration) : 1.0f;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
    // The outgoing scene is only told that its exit has begun; it stays running until onExit, so
    // both scenes are live during the transition.
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    // Puts the scenes in their starting state now, so nothing is drawn unplaced before the first
    // update.
    progressed(0.0f);
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (_outScene->isRunning()) _outScene->onExit();
    if (_finished) {
        _inScene->onEnterTransitionDidFinish();
    } else if (_inScene->isRunning()) {
        // Torn down before it finished: nothing takes the incoming scene over.
        _inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The outgoing scene is not a child, so the base call does not reach it.
    _outScene->cleanup();
}

void TransitionScene::update(float dt) {
    if (_finished) return;
    _elapsed += dt;
    progressed(getProgress());
    // Tests the raw clock after progressed has seen the clamped value, so the end state of 1 is
    // applied before the hand-over.
    if (_elapsed >= _duration) finish();
}

void TransitionScene::resetScene(Scene* scene) {
    scene->setVisible(true);
    scene->setPosition(0, 0);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
}

void TransitionScene::finish() {
    if (_finished) return;
    // Set before replaceScene, so that an onExit caused by the replacement takes the finished
    // branch and leaves the incoming scene running.
    _finished = true;
    // Clears the offsets and hiding that progressed may have left, since the incoming scene now
    // has to stand alone.
    resetScene(_inScene);
    Director::getInstance()->replaceScene(_inScene);
    // The switch happens before this frame draws; the outgoing scene is left as it was found,
    // should anyone show it again.
    resetScene(_outScene);
}

void TransitionScene::drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene* first = _inSceneOnTop ? _outScene : _inScene;
    Scene* second = _inSceneOnTop ? _inScene : _outScene;
    // The scene visited second draws over the first, so _inSceneOnTop only swaps the order.
    first->visit(renderer, transform, flags);
    second->visit(renderer, transform, flags);
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Has to run before _modelViewTransform is read, because it brings that matrix up to date for
    // the scenes drawn below. Ordinary children follow last, over both scenes.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    drawScenes(renderer, _modelViewTransform, flags);
    visitChildrenAndDraw(renderer, flags);
}

// ---- TransitionCrossFade --------------------------------------------------------------------

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    return makeTransition(new TransitionCrossFade(), [&](TransitionCrossFade& t) {
        if (!t.initWithDuration(duration, scene)) return false;
        // The capture is rounded up to whole units and kept at 1 or more, so 1023.5 by 0 becomes
        // 1024 by 1.
        const Size size = winSize();
        // With depth and stencil: the outgoing page may hold clipping nodes and grids.
        t._outTexture = RenderTexture::createCapture(
            Size(std::max(1.0f, std::ceil(size.width)), std::max(1.0f, std::ceil(size.height))),
            RenderTexture::captureDensity(), Texture2D::PixelFormat::RGBA8888,
            RenderTexture::DEPTH24_STENCIL8);
        if (!t._outTexture) return false;
        t._outTexture->retain();
        t._outTexture->setPosition(size.width / 2, size.height / 2);
        // The captured scene is premultiplied.
        t._outTexture->getSprite()->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
        // Premultiplied colours must be scaled along with alpha; otherwise the picture would stay
        // too bright as it fades.
        t._outTexture->getSprite()->setOpacityModifyRGB(true);
        return true;
    });
}

TransitionCrossFade::~TransitionCrossFade() {
    if (_outTexture) _outTexture->release();
}

// Draws the incoming scene at full strength, renders the outgoing one afresh into the texture,
// then lays that over it with falling opacity. Fading the flattened picture keeps overlapping
// nodes from showing through each other.
void TransitionCrossFade::drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _inScene->visit(renderer, transform, flags);
    _outTexture->beginWithClear(0, 0, 0, 0);
    // Inside the texture the scene has a different parent matrix, so the dirty flag forces its
    // transforms to be recomputed.
    _outScene->visit(renderer, Mat4::IDENTITY, flags | FLAGS_TRANSFORM_DIRTY);
    _outTexture->end();
    // At progress 0.25 this is 255 * 0.75 = 191.25, rounded to 191.
    _outTexture->getSprite()->setOpacity(static_cast<uint8_t>(std::lround(255 * (1.0f - getProgress()))));
    _outTexture->visit(renderer, transform, flags | FLAGS_TRANSFORM_DIRTY);
}

// ---- TransitionFade -------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return makeTransition(new TransitionFade(), [&](TransitionFade& t) {
        if (!t.initWithDuration(duration, scene)) return false;
        t._color = color;
        t._curtain = DrawNode::create();
        if (!t._curtain) return false;
        t._curtain->retain();
        const Size size = winSize();
        // The rectangle is drawn once and fully opaque; progressed varies only the node's opacity.
        t._curtain->drawSolidRect(Vec2(0, 0), Vec2(size.width, size.height), Color4F(color, 1.0f));
        return true;
    });
}

TransitionFade::~TransitionFade() {
    if (_curtain) _curtain->release();
}

void TransitionFade::progressed(float t) {
    const bool firstHalf = t < 0.5f;
    _outScene->setVisible(firstHalf);
    _inScene->setVisible(!firstHalf);
    // Cover rises to 1 at the midpoint and falls again: t = 0.25 and t = 0.75 both give 0.5, an
    // opacity of 128. At t = 0.5 it is 255, so the scenes swap while fully hidden.
    const float cover = firstHalf ? t * 2 : (1 - t) * 2;
    _curtain->setOpacity(static_cast<uint8_t>(std::lround(255 * std::clamp(cover, 0.0f, 1.0f))));
}

void TransitionFade::drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    TransitionScene::drawScenes(renderer, transform, flags);
    // The curtain is not a child, so it is visited here, after both scenes, to lie over them.
    _curtain->visit(renderer, transform, flags | FLAGS_TRANSFORM_DIRTY);
}

// ---- Slide-in -------------------------------------------------------------------------------

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return makeTransition(new TransitionSlideInR(),
                          [&](TransitionSlideInR& t) { return t.initWithDuration(duration, scene); });
}

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return makeTransition(new TransitionSlideInL(),
                          [&](TransitionSlideInL& t) { return t.initWithDuration(duration, scene); });
}

void TransitionSlideInR::progressed(float t) {
    // Eased out with rate 2.
    const float e = std::sqrt(std::clamp(t, 0.0f, 1.0f));
    // With t = 0.25, e is 0.5; for a width of 1000 and _direction 1 the incoming scene is at 500
    // and the outgoing one at -500. They stay exactly one width apart, so no gap opens between
    // them.
    const float width = winSize().width;
    _inScene->setPosition((1 - e) * width * _direction, 0);
    _outScene->setPosition(-e * width * _direction, 0);
}

// ---- TransitionPageTurn ---------------------------------------------------------------------

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
    return makeTransition(new TransitionPageTurn(), [&](TransitionPageTurn& t) {
        if (!t.initWithDuration(duration, scene)) return false;
        t._backwards = backwards;
        t._inSceneOnTop = backwards;
        t._inProxy = NodeGrid::create();
        t._outProxy = NodeGrid::create();
        if (!t._inProxy || !t._outProxy) return false;
        t._inProxy->retain();
        t._outProxy->retain();
        // Each proxy draws its scene as a grid target, which lets the curl bend the whole scene.
        t._inProxy->setTarget(t._inScene);
        t._outProxy->setTarget(t._outScene);
        return true;
    });
}

TransitionPageTurn::~TransitionPageTurn() {
    if (_inProxy) _inProxy->release();
    if (_outProxy) _outProxy->release();
}

void TransitionPageTurn::onEnter() {
    TransitionScene::onEnter();
    const Size size = winSize();
    // The longer side gets 16 cells and the shorter 12; a square window uses the portrait grid.
    const Size grid = size.width > size.height ? Size(16, 12) : Size(12, 16);
    // The page that curls gets the higher order: the outgoing one going forwards, the incoming one
    // going backwards.
    addChild(_inProxy, _backwards ? 1 : 0);
    addChild(_outProxy, _backwards ? 0 : 1);
    PageTurn3D* turn = PageTurn3D::create(_duration, grid);
    // Without the action the proxies still draw, and the base clock still ends the transition.
    if (!turn) return;
    if (!_backwards) {
        _outProxy->runAction(Sequence::create(turn, StopGrid::create(), nullptr));
    } else {
        // Starts curled away, hidden until the curl's first step.
        _inProxy->setVisible(false);
        // Backwards plays the same curl in reverse on the incoming page, so it unrolls over the
        // outgoing one.
        _inProxy->runAction(Sequence::create(Show::create(), turn->reverse(), StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::onExit() {
    _inProxy->stopAllActions();
    _outProxy->stopAllActions();
    TransitionScene::onExit();
}

void TransitionPageTurn::drawScenes(Renderer*, const Mat4&, uint32_t) {
    // The proxies are children: they draw the scenes, through their grids.
}

} // namespace stage
