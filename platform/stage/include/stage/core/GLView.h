#pragma once
// The view the director draws into: frame size, design resolution and its policy, touch input.
// This base view has no GL surface (the engine's logic runs without one); the headless and window
// views add the surface.

#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"

#include <map>
#include <vector>

namespace stage {

class Touch;

enum class ResolutionPolicy {
    // The whole design area fills the screen, stretched.
    EXACT_FIT,
    // Uniform scale that fills the screen; parts of the design area may be cut off.
    NO_BORDER,
    // Uniform scale that shows the whole design area, with bars where the aspect differs.
    SHOW_ALL,
    // The design height fills the screen height; the width follows the aspect.
    FIXED_HEIGHT,
    // The design width fills the screen width; the height follows the aspect.
    FIXED_WIDTH,
    UNKNOWN,
};

class GLView : public Ref {
public:
    static GLView* create(const Size& frameSize);
    ~GLView() override;

    // Frame size in pixels.
    virtual void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }

    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy (for fixed-width the height follows the frame).
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const;
    // Pixels per design unit.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The area of the frame (pixels, origin bottom-left) the design area maps to.
    const Rect& getViewPortRect() const { return _viewPortRect; }

    virtual void setContentScaleFactor(float factor) { _contentScaleFactor = factor; }
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // ---- Surface (overridden by the views that have one) -------------------------------
    virtual bool isOpenGLReady() { return false; }
    virtual bool makeCurrent() { return false; }
    virtual void swapBuffers() {}
    virtual void pollEvents() {}
    virtual bool windowShouldClose() { return _shouldClose; }
    virtual void end() { _shouldClose = true; }
    virtual bool isHeadless() const { return true; }

    // ---- Touch input -------------------------------------------------------------------
    // Screen pixels with the origin top-left (as windows report them).
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    // Design (world) coordinates, y up: for tests and scripted input.
    void injectTouchBegin(int id, const Vec2& designPoint);
    void injectTouchMove(int id, const Vec2& designPoint);
    void injectTouchEnd(int id, const Vec2& designPoint);
    void injectTouchCancel(int id, const Vec2& designPoint);
    Vec2 convertFramePointToDesign(float x, float y) const;
    // Touches currently down.
    std::size_t getActiveTouchCount() const { return _touches.size(); }

protected:
    GLView() = default;
    bool initWithFrameSize(const Size& frameSize);
    void updateDesignResolution();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& points);

    Size _frameSize;
    Size _designResolutionSize;
    Size _requestedDesignSize;
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    Rect _viewPortRect;
    float _contentScaleFactor = 1.0f;
    bool _shouldClose = false;
    std::map<int, Touch*> _touches;
};

} // namespace stage
