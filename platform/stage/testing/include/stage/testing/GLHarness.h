#pragma once
// The harness with a real GL view: the headless EGL framebuffer at the frame size, so tests can
// draw frames and read their pixels back.

#include "stage/base/Color.h"
#include "stage/testing/Harness.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stage {
class HeadlessGLView;
class Renderer;
} // namespace stage

namespace stage::testing {

class GLHarness : public Harness {
public:
    GLHarness();
    explicit GLHarness(const HarnessOptions& options);
    ~GLHarness() override;

    // Whether the GL view could be made (false: no EGL display; the tests cannot draw).
    bool hasGL() const { return _glView != nullptr; }
    HeadlessGLView* glView() const { return _glView; }
    Renderer* renderer() const;

    // The last drawn frame's pixel at frame pixel (x, y), y up from the bottom.
    Color4B pixel(int x, int y);
    // The pixel under a design-space point.
    Color4B pixelAt(const Vec2& designPoint);
    // RGBA rows from the top.
    std::vector<uint8_t> readPixels();
    bool saveScreenshot(const std::string& path);

private:
    HeadlessGLView* _glView = nullptr;
    std::vector<uint8_t> _pixels;
    uint64_t _pixelsFrame = ~0ull;
};

} // namespace stage::testing
