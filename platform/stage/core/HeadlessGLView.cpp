/*
 * Runs a GLView on an offscreen context and lets its pixels be read back or saved. The base class
 * computes the viewport, and publishFrameTarget passes it to GLDevice with the framebuffer. Each
 * change of size or resolution therefore updates the base first, then the context where needed,
 * and publishes last.
 */
#include "stage/core/HeadlessGLView.h"

#include "stage/core/Application.h"
#include "stage/render/GLDevice.h"
#include "stage/render/HeadlessContext.h"
#include "stage/render/Image.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace stage {

HeadlessGLView* HeadlessGLView::create(const Size& frameSize) {
    auto* view = new HeadlessGLView();
    if (view->initHeadless(frameSize)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

HeadlessGLView::~HeadlessGLView() = default;

bool HeadlessGLView::initHeadless(const Size& frameSize) {
    // Rejects non-positive sizes before a context is made, and sets up the viewport that
    // publishFrameTarget reads.
    if (!initWithFrameSize(frameSize)) return false;
    GLContextAttrs attrs = Application::getGLContextAttrs();
    HeadlessContext::Attributes a;
    a.red = attrs.red;
    a.green = attrs.green;
    a.blue = attrs.blue;
    a.alpha = attrs.alpha;
    a.depth = attrs.depth;
    a.stencil = attrs.stencil;
    // The context needs whole pixels, so fractional sizes are rounded: 719.5 becomes 720.
    _context = HeadlessContext::create(static_cast<int>(std::lround(frameSize.width)),
                                       static_cast<int>(std::lround(frameSize.height)), a);
    if (!_context) return false;
    publishFrameTarget();
    return true;
}

void HeadlessGLView::publishFrameTarget() {
    if (!_context) return;
    GLDevice::getInstance()->setFrameTarget(_context->getFramebuffer(), getViewPortRect(),
                                            getDesignResolutionSize());
}

void HeadlessGLView::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    // The resize comes before publishing, so that the framebuffer is read from the context
    // afterwards.
    if (_context)
        _context->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    publishFrameTarget();
}

void HeadlessGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    GLView::setDesignResolutionSize(width, height, policy);
    publishFrameTarget();
}

bool HeadlessGLView::makeCurrent() {
    if (!_context || !_context->makeCurrent()) return false;
    // Published again because another view may have set its own target on the shared device.
    publishFrameTarget();
    return true;
}

void HeadlessGLView::swapBuffers() {
    // There is no window to present to, so finishing the GL work stands in for a swap. glFinish
    // acts on the current context, hence the comparison.
    if (_context && GLDevice::getInstance()->getCurrentContext() == _context->getId()) glFinish();
}

std::vector<uint8_t> HeadlessGLView::readPixels() {
    return _context ? _context->readPixels() : std::vector<uint8_t>();
}

bool HeadlessGLView::saveScreenshot(const std::string& path) {
    if (!_context) return false;
    std::vector<uint8_t> pixels = readPixels();
    // The size is taken from the context, whose rounded dimensions belong to the pixels, not from
    // the frame size.
    return Image::savePNG(path, pixels.data(), _context->getWidth(), _context->getHeight(), false);
}

} // namespace stage
