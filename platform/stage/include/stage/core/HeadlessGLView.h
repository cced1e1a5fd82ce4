#pragma once
// The view of headless runs and tests: an off-screen GLES2 framebuffer at the frame size.

#include "stage/core/GLView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class HeadlessContext;

class HeadlessGLView : public GLView {
public:
    // Asks for the surface attributes of Application::getGLContextAttrs(). Null (logged) when no
    // GL context can be had.
    static HeadlessGLView* create(const Size& frameSize);
    ~HeadlessGLView() override;

    void setFrameSize(float width, float height) override;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy) override;

    bool isOpenGLReady() override { return _context != nullptr; }
    bool makeCurrent() override;
    // Nothing to present: waits until the frame is drawn, so read-backs see all of it.
    void swapBuffers() override;
    bool isHeadless() const override { return true; }

    // The last frame, RGBA rows from the top, frame-size pixels.
    std::vector<uint8_t> readPixels();
    // Writes the last frame as PNG.
    bool saveScreenshot(const std::string& path);

protected:
    HeadlessGLView() = default;
    bool initHeadless(const Size& frameSize);
    void publishFrameTarget();

    std::unique_ptr<HeadlessContext> _context;
};

} // namespace stage
