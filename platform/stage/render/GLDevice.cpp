/*
 * Shadows the bound program, textures and blend state so that GL is called only when something
 * would change. setCurrentContext names the context the shadow describes, and a new id drops it
 * through resetState. Id 0 stands for no context: useProgram, bindTexture and setBlendFunc then do
 * nothing.
 */
#include "stage/render/GLDevice.h"

#include <GLES2/gl2.h>

namespace stage {

GLDevice* GLDevice::getInstance() {
    static GLDevice device;
    return &device;
}

int GLDevice::getMaxTextureSize() {
    if (!_current) return 0;
    // The limit is asked for once per context id; the answer is kept until another context asks.
    if (_maxTextureContext != _current) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        _maxTextureSize = size > 0 ? size : 0;
        _maxTextureContext = _current;
    }
    return _maxTextureSize;
}

void GLDevice::setCurrentContext(uint32_t id) {
    if (id == _current) return;
    _current = id;
    resetState();
}

void GLDevice::setFrameTarget(uint32_t framebuffer, const Rect& viewport, const Size& designSize) {
    _framebuffer = framebuffer;
    _viewport = viewport;
    _designSize = designSize;
}

void GLDevice::useProgram(uint32_t program) {
    if (!_current || program == _program) return;
    _program = program;
    glUseProgram(program);
}

void GLDevice::bindTexture(unsigned unit, uint32_t texture) {
    if (!_current) return;
    // Units past the table have no remembered texture, so they are bound each time. _activeUnit is
    // still updated, or the next call for a lower unit could skip its switch.
    if (unit >= MAX_UNITS) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        _activeUnit = unit;
        return;
    }
    // The unit is left active even when the texture is bound already: callers go on to set
    // parameters or upload pixels through it.
    if (_activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        _activeUnit = unit;
    }
    if (_textures[unit] == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    _textures[unit] = texture;
}

void GLDevice::setBlendFunc(const BlendFunc& blend) {
    if (!_current) return;
    // ONE and ZERO replace the destination outright, which is the same as not blending.
    bool disable = blend.src == blend::ONE && blend.dst == blend::ZERO;
    if (disable) {
        if (_blendEnabled || !_blendKnown) glDisable(GL_BLEND);
        _blendEnabled = false;
        _blendKnown = true;
        return;
    }
    if (!_blendEnabled || !_blendKnown) glEnable(GL_BLEND);
    if (!_blendKnown || _blend != blend || !_blendEnabled) glBlendFunc(blend.src, blend.dst);
    _blendEnabled = true;
    _blendKnown = true;
    _blend = blend;
}

void GLDevice::resetState() {
    // Unknown until the next call sets them.
    _program = ~0u;
    for (auto& t : _textures)
        t = ~0u;
    _activeUnit = ~0u;
    _blendKnown = false;
    _blendEnabled = false;
}

void GLDevice::forgetTexture(uint32_t texture) {
    // GL may give a deleted name to a new texture; a stale entry would then skip the bind it
    // needs.
    for (auto& t : _textures)
        if (t == texture) t = ~0u;
}

void GLDevice::forgetProgram(uint32_t program) {
    if (_program == program) _program = ~0u;
}

} // namespace stage
