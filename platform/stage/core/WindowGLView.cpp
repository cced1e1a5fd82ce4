/*
 * Opens an SDL window with a GLES2 context and connects it to the engine. Creation sets hints and
 * attributes, opens the window, creates the context and ends in makeCurrent. GLDevice has to know
 * the current context's id and the viewport with the design size: makeCurrent reports both, and
 * the size setters report the sizes again. In the frame loop pollEvents turns mouse and key input
 * into touches and key events, and swapBuffers shows what was drawn.
 */
#include "stage/core/WindowGLView.h"

#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/core/Event.h"
#include "stage/core/EventDispatcher.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Image.h"

#include "../render/GLReadback.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cmath>

namespace stage {

// Returns an autoreleased view, so a caller that keeps it must retain it. A view that fails to
// initialise was not yet handed to the pool and is deleted directly; its destructor copes with a
// half-built window.
WindowGLView* WindowGLView::create(const std::string& title, const Size& frameSize) {
    auto* view = new WindowGLView();
    if (view->initWindow(title, frameSize)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool WindowGLView::initWindow(const std::string& title, const Size& frameSize) {
    if (!initWithFrameSize(frameSize)) return false;
    // The same EGL path as headless runs, so GLES2 comes from one driver either way.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Both hints must be set before the video subsystem starts and the GL library loads, because
    // they decide which driver SDL picks.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("WindowGLView: no video: %s", SDL_GetError());
        return false;
    }
    GLContextAttrs attrs = Application::getGLContextAttrs();
    // SDL chooses the window's pixel format when the window is created, so the attributes have to
    // be in place before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (attrs.multisamplingCount > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
    }
    // One reference to the GL library for the life of the program, so that destroying a window
    // does not unload the driver.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!glLoaded) log("WindowGLView: no GL library: %s", SDL_GetError());
    // Window sizes are whole numbers; rounding keeps a computed 719.9999 at 720, where a plain
    // cast would give 719.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(std::lround(frameSize.width)),
                                          static_cast<int>(std::lround(frameSize.height)),
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        log("WindowGLView: cannot open a window: %s", SDL_GetError());
        return false;
    }
    // Stored before the context is tried, so that the destructor can close the window if the next
    // step fails.
    _window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        log("WindowGLView: no GLES2 context: %s", SDL_GetError());
        return false;
    }
    _context = context;
    // Needed before makeCurrent, which hands this id to GLDevice.
    _contextId = GLDevice::getInstance()->newContextId();
    // Interval 0 makes a swap return without waiting for the display's refresh, so swapBuffers
    // does not pace the frames.
    SDL_GL_SetSwapInterval(0);
    if (!makeCurrent()) return false;
    return true;
}

WindowGLView::~WindowGLView() {
    // The context is unbound and deleted before the window it draws to. Either pointer may be null
    // when initWindow stopped early.
    if (_context) {
        if (GLDevice::getInstance()->getCurrentContext() == _contextId)
            GLDevice::getInstance()->setCurrentContext(0);
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    // The video subsystem stays up for the life of the program: quitting it unloads the display
    // and GL libraries, whose allocations then leak from modules nobody can name.
}

// Framebuffer 0 is the window itself. Without a context nothing is published; sizes set that early
// reach GLDevice when makeCurrent succeeds.
void WindowGLView::publishFrameTarget() {
    if (_context) GLDevice::getInstance()->setFrameTarget(0, getViewPortRect(), getDesignResolutionSize());
}

// The base class goes first, because publishFrameTarget reads the viewport back from the view
// afterwards.
void WindowGLView::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    if (_window)
        SDL_SetWindowSize(static_cast<SDL_Window*>(_window), static_cast<int>(std::lround(width)),
                          static_cast<int>(std::lround(height)));
    publishFrameTarget();
}

void WindowGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    GLView::setDesignResolutionSize(width, height, policy);
    publishFrameTarget();
}

// GLDevice learns the new id after SDL has accepted the switch, so on failure it keeps the
// previous one. The frame target is published on each switch because another view may have set its
// own sizes.
bool WindowGLView::makeCurrent() {
    if (!_context) return false;
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(_window), static_cast<SDL_GLContext>(_context)) != 0) {
        log("WindowGLView: cannot make the context current: %s", SDL_GetError());
        return false;
    }
    GLDevice::getInstance()->setCurrentContext(_contextId);
    publishFrameTarget();
    return true;
}

void WindowGLView::swapBuffers() {
    if (_window && _context) SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

void WindowGLView::end() {
    _closeRequested = true;
    GLView::end();
}

// The event lives on the stack, so a listener must not keep its pointer after dispatchEvent
// returns.
void WindowGLView::dispatchBackKey(bool pressed) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher) return;
    EventKeyboard event(KeyCode::KEY_BACK, pressed);
    dispatcher->dispatchEvent(&event);
}

// Empties the queue on each call and plays the left mouse button as a single finger with id 0. A
// press at (100, 50), a drag to (120, 50) and a release become begin, move and end, with
// coordinates passed on as SDL gives them, from the window's top left.
void WindowGLView::pollEvents() {
    if (!_window) return;
    const int id = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            _closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            // Closing the last window also makes SDL send SDL_QUIT; raising the flag twice changes
            // nothing.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) _closeRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                // The application hears of the change before the listeners of the custom event do,
                // here and on restore.
                if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
                Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_WINDOW_HIDDEN);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
                Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_WINDOW_SHOWN);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // _mouseDown pairs each begin with one end: a second press while it is set starts
            // nothing.
            if (e.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                _mouseDown = true;
                float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
                handleTouchesBegin(1, &id, &x, &y);
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement with the button up is hovering, which has no touch counterpart.
            if (_mouseDown) {
                float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
                handleTouchesMove(1, &id, &x, &y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
                handleTouchesEnd(1, &id, &x, &y);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = e.key.keysym.sym;
            // Holding a key makes SDL repeat SDL_KEYDOWN; skipping the repeats leaves one press
            // and one release for a held Escape.
            if ((key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK) && !e.key.repeat)
                dispatchBackKey(e.type == SDL_KEYDOWN);
            break;
        }
        default:
            break;
        }
    }
}

// Call it after drawing and before swapBuffers, since a swap leaves the back buffer's contents
// undefined. Returns an empty vector if the context cannot be made current.
std::vector<uint8_t> WindowGLView::readPixels() {
    if (!makeCurrent()) return {};
    int w = 0, h = 0;
    // The drawable size is in pixels, the unit GL reads in; a window's size may use another unit.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    // Without this an offscreen framebuffer left bound would be read instead of the window.
    // Framebuffer 0 stays bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readFramebufferTopDown(0, 0, w, h);
}

bool WindowGLView::saveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    if (!_window) return false;
    // The same query as in readPixels, so the width and height match the rows of its buffer.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    std::vector<uint8_t> pixels = readPixels();
    return Image::savePNG(path, pixels.data(), w, h, false);
}

} // namespace stage
