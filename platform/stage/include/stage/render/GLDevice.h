#pragma once
// The GL state the renderer shares: whether a context is current, the frame target, cached bindings.

#include "stage/base/BlendFunc.h"
#include "stage/base/Geometry.h"

#include <cstdint>

namespace stage {

class GLDevice {
public:
    static GLDevice* getInstance();

    // Every context gets an id of its own; GL names made under another id are not valid.
    uint32_t newContextId() { return ++_lastId; }
    // Set by the owners of contexts (0: none current). Without a current context every GL object
    // and the renderer do nothing, so logic-only runs need no GL at all.
    void setCurrentContext(uint32_t id);
    bool isContextCurrent() const { return _current != 0; }
    uint32_t getCurrentContext() const { return _current; }
    // GL_MAX_TEXTURE_SIZE of the current context (asked once per context); 0 without a context.
    int getMaxTextureSize();

    // Where frames go: the framebuffer, the viewport in pixels (origin bottom-left) and the
    // design size the 2-D projection spans.
    void setFrameTarget(uint32_t framebuffer, const Rect& viewport, const Size& designSize);
    uint32_t getDefaultFramebuffer() const { return _framebuffer; }
    const Rect& getViewport() const { return _viewport; }
    const Size& getDesignSize() const { return _designSize; }

    // Cached bindings; everything that changes GL state outside these calls must resetState().
    void useProgram(uint32_t program);
    // Leaves `unit` the active one.
    void bindTexture(unsigned unit, uint32_t texture);
    void setBlendFunc(const BlendFunc& blend);
    void resetState();
    // Keeps the caches valid when a name is deleted.
    void forgetTexture(uint32_t texture);
    void forgetProgram(uint32_t program);

private:
    GLDevice() = default;

    uint32_t _current = 0;
    uint32_t _lastId = 0;
    uint32_t _maxTextureContext = 0;
    int _maxTextureSize = 0;
    uint32_t _framebuffer = 0;
    Rect _viewport;
    Size _designSize;

    static constexpr unsigned MAX_UNITS = 8;
    uint32_t _program = ~0u;
    uint32_t _textures[MAX_UNITS] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    unsigned _activeUnit = ~0u;
    BlendFunc _blend;
    bool _blendKnown = false;
    bool _blendEnabled = false;
};

} // namespace stage
