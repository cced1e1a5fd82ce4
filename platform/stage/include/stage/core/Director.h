#pragma once
// The director: the frame loop, the running scene and scene replacement, the view and the
// design resolution, and the engine-wide scheduler, action manager, event dispatcher and renderer.

#include "stage/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace stage {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();
    // The director if one exists, without creating it (for destructors at program exit).
    static Director* existingInstance();
    // Ends the running scene and drops every engine-wide object; the next getInstance() starts
    // afresh. For tests and program exit.
    static void destroyInstance();

    GLView* getOpenGLView() const { return _view; }
    void setOpenGLView(GLView* view);

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }

    // ---- Scenes ------------------------------------------------------------------------
    Scene* getRunningScene() const { return _runningScene; }
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current frame's updates, before drawing. The outgoing scene
    // exits and is cleaned up unless the incoming scene is a transition, which does that itself.
    void replaceScene(Scene* scene);
    Scene* getNextScene() const { return _nextScene; }
    // Whether the scene being replaced receives cleanup (false while a transition hands over).
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // ---- Screen ------------------------------------------------------------------------
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const;

    // ---- Frame loop --------------------------------------------------------------------
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }
    // Stops and restarts the loop: while stopped, mainLoop() only runs the main-thread queue.
    void stopAnimation();
    void startAnimation();
    bool isAnimationRunning() const { return _animating; }
    // Pauses updates and actions (drawing goes on).
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // One frame: time step, updates and actions, pending scene change, drawing, autorelease drain.
    void mainLoop();
    // Same with an explicit time step (headless runs and tests).
    void mainLoop(float dt);
    void drawScene();
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }
    // The next frame's time step is 0 (after a long stall, e.g. a load or a background stay).
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }

    // Asks the program's loop to end.
    void end();
    bool isEnding() const { return _ending; }

    // Called once per frame after drawing, before the autorelease pool drains; for the layers
    // that must see every frame (screenshots, statistics). Returns an id for removal.
    int addFrameEndHook(std::function<void()> hook);
    void removeFrameEndHook(int id);

private:
    Director();
    ~Director();
    float computeDeltaTime();
    void setNextScene();

    GLView* _view = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;

    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    bool _animating = true;
    bool _paused = false;
    bool _ending = false;
    bool _nextDeltaTimeZero = false;
    bool _returnFreedMemory = false;
    float _deltaTime = 0.0f;
    int64_t _lastFrameMicros = -1;
    uint64_t _totalFrames = 0;

    struct FrameHook {
        int id;
        std::function<void()> fn;
    };
    std::vector<FrameHook> _frameEndHooks;
    int _nextHookId = 1;
};

} // namespace stage
