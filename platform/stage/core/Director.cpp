#include "stage/core/Director.h"

#include "stage/base/Log.h"
#include "stage/base/Mat4.h"
#include "stage/base/Ref.h"
#include "stage/core/ActionManager.h"
#include "stage/core/Clock.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/GLView.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Scene.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/SpriteFrameCache.h"
#include "stage/render/TextureCache.h"

#include <algorithm>
#include <malloc.h>

namespace stage {

namespace {
Director* instance = nullptr;
// A long stall (a debugger, a blocking load) must not make every action jump ahead.
constexpr float MAX_DELTA_TIME = 0.25f;
} // namespace

Director* Director::getInstance() {
    if (!instance) instance = new Director();
    return instance;
}

Director* Director::existingInstance() {
    return instance;
}

void Director::destroyInstance() {
    if (!instance) return;
    Director* d = instance;
    if (d->_runningScene) {
        Scene* scene = d->_runningScene;
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
        d->_runningScene = nullptr;
        scene->release();
    }
    if (d->_nextScene) {
        d->_nextScene->release();
        d->_nextScene = nullptr;
    }
    // Nodes still need the services while the pool releases them.
    AutoreleasePool::current()->clear();
    d->_frameEndHooks.clear();
    if (d->_view) {
        d->_view->release();
        d->_view = nullptr;
    }
    AutoreleasePool::current()->clear();
    // The drawing caches hold GL names of the view's context, which is gone now.
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    ProgramCache::destroyInstance();
    ParticleSystem::purgeDefinitionCache();
    delete d;
    instance = nullptr;
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false,
                               [am = _actionManager](float dt) { am->update(dt); });
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
    _renderer->setMergesTexturesWhereItPays();
}

Director::~Director() {
    delete _renderer;
    _renderer = nullptr;
    _scheduler->unscheduleUpdate(_actionManager);
    _actionManager->release();
    _eventDispatcher->release();
    _scheduler->release();
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
}

// ---- Scenes --------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene) {
        logAssert("Director::runWithScene: a scene is already running; replacing it");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    if (_nextScene) _nextScene->release();
    _nextScene = scene;
    _sendCleanupToScene = true;
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    const bool runningIsTransition = _runningScene && _runningScene->isTransition();
    const bool nextIsTransition = next->isTransition();

    // A transition takes care of the outgoing scene itself.
    if (!nextIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    if (_runningScene) _runningScene->release();
    _runningScene = next; // keeps the reference replaceScene took
    // What the scene that went leaves behind is freed with this frame's pool.
    _returnFreedMemory = true;
    if (!runningIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// ---- Screen --------------------------------------------------------------------------------

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size::ZERO;
}
Size Director::getWinSizeInPixels() const {
    return _view ? _view->getFrameSize() : Size::ZERO;
}
Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : Size::ZERO;
}
Vec2 Director::getVisibleOrigin() const {
    return _view ? _view->getVisibleOrigin() : Vec2::ZERO;
}
float Director::getContentScaleFactor() const {
    return _view ? _view->getContentScaleFactor() : 1.0f;
}

// ---- Frame loop ----------------------------------------------------------------------------

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) _animationInterval = seconds;
}

void Director::stopAnimation() {
    _animating = false;
}

void Director::startAnimation() {
    _animating = true;
    _lastFrameMicros = -1;
    _nextDeltaTimeZero = true;
}

void Director::pause() {
    _paused = true;
}
void Director::resume() {
    _paused = false;
    _nextDeltaTimeZero = true;
}

float Director::computeDeltaTime() {
    if (Clock::isSimulated()) return static_cast<float>(_animationInterval);
    int64_t now = Clock::nowMicroseconds();
    float dt = _lastFrameMicros < 0 ? static_cast<float>(_animationInterval)
                                    : static_cast<float>(now - _lastFrameMicros) / 1e6f;
    _lastFrameMicros = now;
    return std::clamp(dt, 0.0f, MAX_DELTA_TIME);
}

void Director::mainLoop() {
    mainLoop(computeDeltaTime());
}

void Director::mainLoop(float dt) {
    if (!_animating) {
        // Stopped in the background: nothing updates or draws, but what the host posted for the
        // main thread (audio suspend and resume, alert answers) still runs.
        _scheduler->runMainThreadQueue();
        AutoreleasePool::current()->clear();
        return;
    }
    if (Clock::isSimulated()) Clock::advance(dt);
    if (_nextDeltaTimeZero) {
        dt = 0;
        _nextDeltaTimeZero = false;
    }
    _deltaTime = dt;
    // Pictures decoded ahead become textures a few at a time, before anything asks for them.
    TextureCache::getInstance()->uploadPrefetched();
    if (!_paused)
        _scheduler->update(dt);
    else
        _scheduler->runMainThreadQueue(); // what other threads posted still arrives
    if (_nextScene) setNextScene();
    drawScene();
    for (const FrameHook& hook : std::vector<FrameHook>(_frameEndHooks))
        hook.fn();
    AutoreleasePool::current()->clear();
    if (_returnFreedMemory) {
        // A scene change frees large buffers (pictures, captures, queues) that the allocator
        // would otherwise keep for good: hand its free pages back to the system.
        _returnFreedMemory = false;
        malloc_trim(0);
    }
    ++_totalFrames;
}

void Director::drawScene() {
    _renderer->beginFrame();
    if (_runningScene) _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
    _renderer->render();
    if (_view) _view->swapBuffers();
}

void Director::end() {
    _ending = true;
}

int Director::addFrameEndHook(std::function<void()> hook) {
    int id = _nextHookId++;
    _frameEndHooks.push_back({id, std::move(hook)});
    return id;
}

void Director::removeFrameEndHook(int id) {
    _frameEndHooks.erase(std::remove_if(_frameEndHooks.begin(), _frameEndHooks.end(),
                                        [id](const FrameHook& h) { return h.id == id; }),
                         _frameEndHooks.end());
}

} // namespace stage
