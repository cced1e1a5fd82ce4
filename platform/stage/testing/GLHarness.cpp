/*
 * Adds real drawing to the test harness by replacing the plain view with a headless GL one, so
 * that tests can read back what was drawn. Pixel queries go through one cached copy of the frame,
 * and pixelAt maps design coordinates to frame pixels before asking pixel.
 */
#include "stage/testing/GLHarness.h"

#include "stage/core/Director.h"
#include "stage/core/HeadlessGLView.h"

#include <cmath>

namespace stage::testing {

GLHarness::GLHarness() : GLHarness(HarnessOptions{}) {}

GLHarness::GLHarness(const HarnessOptions& options) : Harness(options) {
    HeadlessGLView* view = HeadlessGLView::create(options.frameSize);
    // Without a GL view the plain view set by Harness stays in place, and the pixel methods give
    // empty results.
    if (!view) return;
    Size design = options.designSize.width > 0 ? options.designSize : options.frameSize;
    view->setDesignResolutionSize(design.width, design.height, options.policy);
    Director::getInstance()->setOpenGLView(view);
    view->makeCurrent();
    _glView = view;
}

GLHarness::~GLHarness() = default;

Renderer* GLHarness::renderer() const {
    return Director::getInstance()->getRenderer();
}

std::vector<uint8_t> GLHarness::readPixels() {
    return _glView ? _glView->readPixels() : std::vector<uint8_t>();
}

// The frame is read back once and reused until the frame counter moves on, so many probes of one
// frame cost one read.
Color4B GLHarness::pixel(int x, int y) {
    if (!_glView) return Color4B();
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    if (frame != _pixelsFrame || _pixels.empty()) {
        _pixels = readPixels();
        _pixelsFrame = frame;
    }
    const Size size = _glView->getFrameSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (x < 0 || y < 0 || x >= w || y >= h) return Color4B();
    // y counts from the bottom, while the buffer starts with the top row, four bytes per pixel. In
    // a frame 4 wide and 3 high, (1, 0) gives (2 * 4 + 1) * 4 = 36.
    const size_t i = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return Color4B(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]);
}

Color4B GLHarness::pixelAt(const Vec2& p) {
    if (!_glView) return Color4B();
    const Rect& vp = _glView->getViewPortRect();
    float x = vp.origin.x + p.x * _glView->getScaleX();
    float y = vp.origin.y + p.y * _glView->getScaleY();
    // floor, not a plain cast: -0.5 must become -1 and fall outside, where a cast would give
    // column 0.
    return pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

bool GLHarness::saveScreenshot(const std::string& path) {
    return _glView && _glView->saveScreenshot(path);
}

} // namespace stage::testing
