/*
 * Runs OpenGL ES 2 without a window: a surfaceless EGL context draws into a framebuffer object
 * built from renderbuffers. create makes the context, takes an id for it from GLDevice, makes it
 * current and only then builds the framebuffer. makeCurrent keeps EGL and GLDevice in agreement;
 * resize and readPixels call it first because GL calls act on whichever context is current.
 */
#include "stage/render/HeadlessContext.h"

#include "GLReadback.h"
#include "stage/base/Log.h"
#include "stage/render/GLDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace stage {

namespace {
// One display for the process: EGL terminates a display for every context on it at once, so it
// stays initialised for the life of the program.
EGLDisplay sharedDisplay() {
    // Set up on the first call only. A failure is kept as well: later calls get EGL_NO_DISPLAY
    // without another attempt.
    static EGLDisplay display = [] {
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            log("HeadlessContext: no surfaceless EGL display (error 0x%x)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            log("HeadlessContext: eglInitialize failed (error 0x%x)", eglGetError());
            return EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}
} // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height,
                                                         const Attributes& attributes) {
    if (width <= 0 || height <= 0) {
        log("HeadlessContext: invalid size %dx%d", width, height);
        return nullptr;
    }
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Surfaceless contexts need no config: the framebuffer is ours.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        log("HeadlessContext: eglCreateContext failed (error 0x%x)", eglGetError());
        return nullptr;
    }
    std::unique_ptr<HeadlessContext> result(new HeadlessContext());
    // From here the result owns the context, so the early return below cleans up through the
    // destructor.
    result->_context = context;
    result->_id = GLDevice::getInstance()->newContextId();
    result->_attributes = attributes;
    result->_width = width;
    result->_height = height;
    if (!result->makeCurrent() || !result->createFramebuffer()) return nullptr;
    return result;
}

HeadlessContext::~HeadlessContext() {
    EGLDisplay display = sharedDisplay();
    if (_context) {
        // The names can be deleted only under their own context. If it cannot be made current,
        // they are left to go with the context.
        if (eglGetCurrentContext() == static_cast<EGLContext>(_context)) {
            destroyFramebuffer();
            glFinish();
        } else if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                                  static_cast<EGLContext>(_context))) {
            destroyFramebuffer();
        }
        // EGL puts off destroying a context that is still current, so it is released first.
        // Whatever was current before, this thread has no context afterwards and must make one
        // current before it draws again.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        GLDevice::getInstance()->setCurrentContext(0);
        eglDestroyContext(display, static_cast<EGLContext>(_context));
        eglReleaseThread();
    }
}

bool HeadlessContext::makeCurrent() {
    if (!_context) return false;
    // GLDevice is told even when EGL needs no switch, as it may still hold another id.
    if (eglGetCurrentContext() == static_cast<EGLContext>(_context)) {
        GLDevice::getInstance()->setCurrentContext(_id);
        return true;
    }
    if (!eglMakeCurrent(sharedDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context))) {
        log("HeadlessContext: eglMakeCurrent failed (error 0x%x)", eglGetError());
        return false;
    }
    GLDevice::getInstance()->setCurrentContext(_id);
    return true;
}

bool HeadlessContext::createFramebuffer() {
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glGenRenderbuffers(1, &_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
    // RGB565 is enough for up to 5, 6 and 5 bits without alpha. One channel above that, such as
    // red 8, or any alpha selects RGBA8.
    bool eightBits =
        _attributes.red > 5 || _attributes.green > 6 || _attributes.blue > 5 || _attributes.alpha > 0;
    glRenderbufferStorage(GL_RENDERBUFFER, eightBits ? GL_RGBA8_OES : GL_RGB565, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
    // Asking for either depth or stencil gives both, packed in one buffer. It is attached twice
    // because ES 2 has no combined attachment point.
    if (_attributes.depth > 0 || _attributes.stencil > 0) {
        glGenRenderbuffers(1, &_depthStencilBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _depthStencilBuffer);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("HeadlessContext: framebuffer incomplete (0x%x)", status);
        return false;
    }
    // A context first made current without a surface starts with an empty viewport, so it is set
    // here. New renderbuffers hold undefined contents until they are cleared.
    glViewport(0, 0, _width, _height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void HeadlessContext::destroyFramebuffer() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_colorBuffer) glDeleteRenderbuffers(1, &_colorBuffer);
    if (_depthStencilBuffer) glDeleteRenderbuffers(1, &_depthStencilBuffer);
    // Zeroed so that a second call deletes nothing, and so that a new framebuffer without depth
    // does not keep an old name.
    _framebuffer = _colorBuffer = _depthStencilBuffer = 0;
}

bool HeadlessContext::resize(int width, int height) {
    if (width <= 0 || height <= 0 || !makeCurrent()) return false;
    // The same size keeps the picture. Any other size drops it, and the new buffers start out
    // black.
    if (width == _width && height == _height) return true;
    destroyFramebuffer();
    // Set before createFramebuffer, which takes its storage size from these fields.
    _width = width;
    _height = height;
    return createFramebuffer();
}

std::vector<uint8_t> HeadlessContext::readPixels() {
    if (!makeCurrent()) return {};
    // Another framebuffer, such as a capture target, may be bound at this point. The bind stays in
    // place after the read.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    return readFramebufferTopDown(0, 0, _width, _height);
}

} // namespace stage
