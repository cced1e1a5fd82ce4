#pragma once
// The desktop view: an SDL2 window with a GLES2 context; the left mouse button is one finger and
// Escape or Backspace is the back key.

#include "stage/core/GLView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class WindowGLView : public GLView {
public:
    // Custom events sent when the window is minimised and restored (after the application hooks).
    static constexpr const char* EVENT_WINDOW_HIDDEN = "event_window_hidden";
    static constexpr const char* EVENT_WINDOW_SHOWN = "event_window_shown";

    // Null (logged) when there is no display or no GLES2 context for it.
    static WindowGLView* create(const std::string& title, const Size& frameSize);
    ~WindowGLView() override;

    void setFrameSize(float width, float height) override;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy) override;

    bool isOpenGLReady() override { return _context != nullptr; }
    bool makeCurrent() override;
    void swapBuffers() override;
    // Delivers the window's pending events: mouse as touches, keys, close.
    void pollEvents() override;
    bool windowShouldClose() override { return _closeRequested || GLView::windowShouldClose(); }
    void end() override;
    bool isHeadless() const override { return false; }

    // The back buffer as drawn so far (read before swapBuffers), RGBA rows from the top.
    std::vector<uint8_t> readPixels();
    bool saveScreenshot(const std::string& path);

protected:
    WindowGLView() = default;
    bool initWindow(const std::string& title, const Size& frameSize);
    void publishFrameTarget();
    void dispatchBackKey(bool pressed);

    void* _window = nullptr;
    void* _context = nullptr;
    uint32_t _contextId = 0;
    bool _closeRequested = false;
    bool _mouseDown = false;
};

} // namespace stage
