/*
 * Draws nodes into an offscreen texture and shows the result through a vertically flipped sprite.
 * begin() and end() push and pop the framebuffer as the renderer's target, so what is queued
 * between them lands in the texture; the clearing methods queue their work inside such a pass.
 * ensureFramebuffer() builds the framebuffer on demand and ties it to the GL context that was
 * current, so a new context gets a new one. newImage() flushes the renderer and reads the pixels
 * back.
 */
#include "stage/nodes/RenderTexture.h"

#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Image.h"
#include "stage/render/Renderer.h"

#include "../render/GLReadback.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
Renderer* frameRenderer() {
    Director* director = Director::existingInstance();
    return director ? director->getRenderer() : nullptr;
}
} // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     uint32_t depthStencilFormat) {
    // A failed init may leave the object half built; the destructor copes because it checks each
    // pointer before releasing it.
    auto* rt = new RenderTexture();
    if (!rt->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

RenderTexture* RenderTexture::createCapture(const Size& size, float pixelsPerPoint,
                                            Texture2D::PixelFormat format, uint32_t depthStencilFormat) {
    // Written as a negation so that NaN falls back to 1 as well as zero and negative values.
    if (!(pixelsPerPoint > 0)) pixelsPerPoint = 1;
    // Rounded up so that a fraction of a pixel is not cut off: 33.3 points at 1.5 pixels per point
    // is 49.95 and becomes 50.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * pixelsPerPoint)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * pixelsPerPoint)));
    RenderTexture* rt = create(width, height, format, depthStencilFormat);
    if (!rt) return nullptr;
    // begin() builds its projection from this size, so content is laid out in points while it
    // fills the larger or smaller pixel canvas.
    rt->_pointsSize = size;
    // Brings the sprite back to the size in points: 100 points captured at 1.5 give 150 pixels,
    // shown at a scale of 100/150. Dividing by the rounded pixel size also absorbs the rounding
    // above.
    rt->_sprite->setScale(size.width / static_cast<float>(width), size.height / static_cast<float>(height));
    return rt;
}

float RenderTexture::captureDensity() {
    Director* director = Director::existingInstance();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) return 1.0f;
    const float density = std::max(view->getScaleX(), view->getScaleY());
    // Capped at one pixel per point: a view scale of 0.5 gives 0.5, a scale of 2 gives 1.
    return density > 0 ? std::min(1.0f, density) : 1.0f;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           uint32_t depthStencilFormat) {
    if (!Node::init() || width <= 0 || height <= 0) return false;
    // Any format outside these three is replaced with RGBA8888, which saveToFile() relies on when
    // it tests _format.
    if (format != Texture2D::PixelFormat::RGBA8888 && format != Texture2D::PixelFormat::RGB565 &&
        format != Texture2D::PixelFormat::RGB888)
        format = Texture2D::PixelFormat::RGBA8888;
    _pixelsWide = width;
    _pixelsHigh = height;
    _pointsSize = Size(static_cast<float>(width), static_cast<float>(height));
    _format = format;
    _depthStencilFormat = depthStencilFormat;
    // This object holds the texture's first reference until the destructor releases it.
    _texture = new Texture2D();
    if (!_texture->initEmpty(width, height, format)) return false;
    // What is drawn into it keeps its stored alpha: erased pixels (alpha 0) must vanish when the
    // canvas is shown, so it is composited with straight alpha.
    _texture->setPremultipliedAlpha(false);
    // The sprite reads the texture's alpha mode and default blend function when it is created, so
    // the alpha mode has to be set before this.
    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) return false;
    // GL stores the bottom row of a framebuffer first, while Sprite takes texture row 0 as its top
    // edge; unflipped, the canvas would show upside down.
    sprite->setFlippedY(true);
    setSprite(sprite);
    // Without a current context the framebuffer waits for the first begin() or newImage().
    if (GLDevice::getInstance()->isContextCurrent()) ensureFramebuffer();
    return true;
}

RenderTexture::~RenderTexture() {
    releaseFramebuffer();
    if (_sprite) _sprite->release();
    if (_texture) _texture->release();
}

// The sprite is held by reference and is not added as a child, so enter, exit and visit have to be
// passed on to it by hand here and in the methods below.
void RenderTexture::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    if (sprite) sprite->retain();
    if (_sprite) {
        if (_sprite->isRunning()) _sprite->onExit();
        _sprite->release();
    }
    _sprite = sprite;
    if (_sprite && isRunning()) _sprite->onEnter();
}

void RenderTexture::onEnter() {
    Node::onEnter();
    if (_sprite) _sprite->onEnter();
}

void RenderTexture::onExit() {
    if (_sprite) _sprite->onExit();
    Node::onExit();
}

bool RenderTexture::ensureFramebuffer() {
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) return false;
    // Framebuffer names mean something only in the context that made them. After a context change
    // the old names are dropped without a delete call, which could hit unrelated objects in the
    // new context.
    if (_framebuffer && _contextId == device->getCurrentContext()) return true;
    _framebuffer = _depthStencil = 0;
    const uint32_t textureName = _texture->getName();
    if (!textureName) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    // Any non-zero value asks for the same packed buffer of 24 depth and 8 stencil bits. GLES2 has
    // no combined attachment point, so the one renderbuffer is attached twice.
    if (_depthStencilFormat) {
        glGenRenderbuffers(1, &_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _pixelsWide, _pixelsHigh);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // New content starts cleared.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the scissor test and the write masks, so leftover state from earlier
        // drawing could leave parts uncleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | (_depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0u));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("RenderTexture: framebuffer incomplete (0x%x)", status);
        releaseFramebuffer();
        return false;
    }
    _contextId = device->getCurrentContext();
    return true;
}

void RenderTexture::releaseFramebuffer() {
    // Names are deleted only while their own context is current; otherwise they are just
    // forgotten.
    if (_framebuffer && GLDevice::getInstance()->getCurrentContext() == _contextId) {
        glDeleteFramebuffers(1, &_framebuffer);
        if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    }
    _framebuffer = _depthStencil = 0;
    _contextId = 0;
}

void RenderTexture::begin() {
    Renderer* renderer = frameRenderer();
    if (!renderer || !renderer->isActive() || !ensureFramebuffer()) {
        ++_passes; // keeps begin and end paired
        return;
    }
    // The viewport is given in pixels but the projection in points, which is what makes
    // createCapture() densities work.
    renderer->pushRenderTarget(_framebuffer,
                               Rect(0, 0, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)),
                               Renderer::makeProjection(Renderer::Projection::_2D, _pointsSize));
    ++_passes;
}

void RenderTexture::queueClear(uint32_t mask, const Color4F& color, float depth, int stencil) {
    Renderer* renderer = frameRenderer();
    if (!renderer || !renderer->isActive() || !_framebuffer) return;
    // Without a depth-stencil buffer only the colour bit survives, so clearDepth() and
    // clearStencil() clear nothing.
    if (!_depthStencil) mask &= GL_COLOR_BUFFER_BIT;
    // Everything is captured by value, so the queued command needs neither this object nor the
    // caller's arguments when it runs.
    renderer->addCustomCommand([mask, color, depth, stencil] {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClearColor(color.r, color.g, color.b, color.a);
        glClearDepthf(depth);
        glClearStencil(stencil);
        glClear(mask);
    });
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    queueClear(GL_COLOR_BUFFER_BIT, Color4F(r, g, b, a), 1.0f, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    begin();
    queueClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, Color4F(r, g, b, a), depth, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    begin();
    queueClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, Color4F(r, g, b, a), depth,
               stencil);
}

void RenderTexture::end() {
    if (_passes == 0) {
        log("RenderTexture: end() without begin()");
        return;
    }
    --_passes;
    Renderer* renderer = frameRenderer();
    // The same conditions as in begin(), so that a pass which pushed no target does not pop
    // someone else's.
    if (renderer && renderer->isActive() && _framebuffer) renderer->popRenderTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Opens a pass of its own, so it needs no surrounding begin().
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depth) {
    begin();
    queueClear(GL_DEPTH_BUFFER_BIT, Color4F(), depth, 0);
    end();
}

void RenderTexture::clearStencil(int stencil) {
    begin();
    queueClear(GL_STENCIL_BUFFER_BIT, Color4F(), 1.0f, stencil);
    end();
}

void RenderTexture::visitInto(Node* node) {
    Renderer* renderer = frameRenderer();
    // The identity parent transform leaves out the node's real ancestors, and the dirty flag makes
    // it recompute its matrices against that identity.
    if (node && renderer) node->visit(renderer, Mat4::IDENTITY, FLAGS_TRANSFORM_DIRTY);
}

Image* RenderTexture::newImage() {
    Renderer* renderer = frameRenderer();
    if (!renderer || !renderer->isActive() || !ensureFramebuffer()) return nullptr;
    // Queued drawing has to reach the framebuffer before its pixels are read.
    renderer->flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    std::vector<uint8_t> pixels = readFramebufferTopDown(0, 0, _pixelsWide, _pixelsHigh);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return createRefWith<Image>(
        [&](Image& i) { return i.initWithRawData(pixels.data(), _pixelsWide, _pixelsHigh, true); });
}

bool RenderTexture::saveToFile(const std::string& path) {
    Image* image = newImage();
    return image && image->saveToFile(path, _format != Texture2D::PixelFormat::RGBA8888);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The canvas is visited before the children, which are handled as for any node.
    if (_sprite) _sprite->visit(renderer, _modelViewTransform, flags);
    visitChildrenAndDraw(renderer, flags);
}

} // namespace stage
