/*
 * Draws a rectangle of a texture as one coloured quad. The setters for texture, rectangle, frame
 * and flips all end in updateQuad(), which rebuilds local corners and texture coordinates from the
 * stored state. draw() transforms the corners on the CPU and writes them into vertex space
 * obtained from the renderer, caching the transformed corners until the transform or the quad
 * changes. Colour and opacity are read at each draw, so they need no rebuild.
 */
#include "stage/nodes/Sprite.h"

#include "stage/base/Log.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/SpriteFrameCache.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

#include <utility>

namespace stage {

namespace {
template <class Init> Sprite* makeSprite(Init&& init) {
    Sprite* sprite = Sprite::create();
    // create() has already autoreleased the sprite, so a failed init needs no delete here.
    if (!sprite || !init(sprite)) return nullptr;
    return sprite;
}
} // namespace

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // There is no texture yet, so this sets up the vertices but not the texture coordinates.
    updateQuad();
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot create a sprite of \"%s\"", filename.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot create a sprite of \"%s\"", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Initialising again drops earlier flips and the trim offset, unlike setTexture() with a file
    // name, which keeps the flips.
    _flippedX = _flippedY = false;
    _unflippedOffsetFromCenter = Vec2::ZERO;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // The call above treated the rectangle as untrimmed; this applies the frame's offset and
    // original size.
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        // The new texture is retained before the old one is released, in case the old one held the
        // last reference to it.
        if (texture) texture->retain();
        if (_texture) _texture->release();
        _texture = texture;
    }
    if (_texture) {
        // Each call takes the blend function from the texture, even when the texture is the same,
        // so a custom blend has to be set afterwards.
        _blend = _texture->getDefaultBlendFunc();
        _opacityModifyRGB = _texture->hasPremultipliedAlpha();
    }
    updateQuad();
}

bool Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    setTexture(texture);
    // Has to be reset before setTextureRect(), whose updateQuad() reads it.
    _unflippedOffsetFromCenter = Vec2::ZERO;
    setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    _originalSize = untrimmedSize;
    // The node takes the untrimmed size, so anchor and layout stay the same however much empty
    // border was cut from the image.
    setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Stored first because both setters below rebuild the quad from it.
    _unflippedOffsetFromCenter = frame->getOffset();
    if (frame->getTexture() != _texture) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_texture) return nullptr;
    // Builds a new frame object from the current state, so it is not the same pointer that was
    // passed to setSpriteFrame().
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetFromCenter,
                                          _originalSize);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Only texture and rectangle are compared; rotation, offset and original size are ignored.
    return frame && frame->getTexture() == _texture && frame->getRect() == _rect;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    updateQuad();
}

void Sprite::updateQuad() {
    Vec2 relative = _unflippedOffsetFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    // Zero marks the cached corners as stale, so the next draw() transforms them again.
    _worldCornersSerial = 0;
    // Places the trimmed rectangle inside the original size. With an original width of 100, a
    // rectangle width of 60 and an offset of 5, x is 5 + 20 = 25; flipped in x it is -5 + 20 = 15,
    // the mirror image.
    _offsetPosition = Vec2(relative.x + (_originalSize.width - _rect.size.width) / 2,
                           relative.y + (_originalSize.height - _rect.size.height) / 2);
    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);

    // Avoids dividing by zero below; the vertices are already updated, and the texture coordinates
    // keep their previous values.
    if (!_texture || _texture->getPixelsWide() <= 0 || _texture->getPixelsHigh() <= 0) return;
    const float tw = static_cast<float>(_texture->getPixelsWide());
    const float th = static_cast<float>(_texture->getPixelsHigh());
    if (_rectRotated) {
        // Stored turned a quarter clockwise in the sheet.
        float left = _rect.origin.x / tw, right = (_rect.origin.x + _rect.size.height) / tw;
        float top = _rect.origin.y / th, bottom = (_rect.origin.y + _rect.size.width) / th;
        // In the sheet the sprite's horizontal axis runs vertically, so flipping in x swaps top
        // and bottom here.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        // For a rectangle at (10, 20) of size 30 by 50 in a 100 by 100 texture, the stored area is
        // 50 wide and 30 high: left 0.1, right 0.6, top 0.2, bottom 0.5. The bottom left corner
        // then reads (0.1, 0.2) and the top right (0.6, 0.5).
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        float left = _rect.origin.x / tw, right = (_rect.origin.x + _rect.size.width) / tw;
        float top = _rect.origin.y / th, bottom = (_rect.origin.y + _rect.size.height) / th;
        // Flips swap texture coordinates and leave the corners in place; only the trim offset
        // moves the quad.
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

inline Color4B Sprite::quadColor() const {
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    // Premultiplied textures need the tint scaled by opacity too, or fading would not darken the
    // colour: red 200 at opacity 128 becomes 100.
    if (_opacityModifyRGB)
        return Color4B(static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                       static_cast<uint8_t>(c.b * a / 255), a);
    return Color4B(c.r, c.g, c.b, a);
}

namespace {
void fillQuad(V3F_C4B_T2F* out, const V3F_C4B_T2F_Quad& local, const Vec3* corners, Color4B color) {
    // Reads four vertices in a row from tl, so the quad's members must lie in the order tl, bl,
    // tr, br, and corners must be passed in that same order.
    const V3F_C4B_T2F* in = &local.tl;
    for (int i = 0; i < 4; ++i) {
        out[i].vertices = corners[i];
        out[i].colors = color;
        out[i].texCoords = in[i].texCoords;
    }
}
} // namespace

void Sprite::queueQuad(Renderer* renderer, const Mat4& transform, const V3F_C4B_T2F_Quad& local) {
    // The stock program applies no model-view-projection matrix, so vertices are handed over
    // already transformed.
    ProgramState* state = _programState ? _programState
                                        : ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    V3F_C4B_T2F* out = renderer->addQuadVertices(_texture, state, _blend);
    if (!out) return;
    const Vec3 corners[4] = {transform.transformPoint(local.tl.vertices), transform.transformPoint(local.bl.vertices),
                             transform.transformPoint(local.tr.vertices), transform.transformPoint(local.br.vertices)};
    fillQuad(out, local, corners, quadColor());
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_texture || !renderer || !renderer->isActive()) return;
    // The cache belongs to the sprite's own model-view matrix. The address tells whether that one
    // was passed; any other transform is computed afresh and leaves the cache alone.
    if (&transform != &_modelViewTransform) {
        queueQuad(renderer, transform, _quad);
        return;
    }
    // The corners are transformed again only when the model-view or the quad changed.
    if (_worldCornersSerial != _modelViewSerial || _worldCornersSerial == 0) {
        _worldCorners[0] = transform.transformPoint(_quad.tl.vertices);
        _worldCorners[1] = transform.transformPoint(_quad.bl.vertices);
        _worldCorners[2] = transform.transformPoint(_quad.tr.vertices);
        _worldCorners[3] = transform.transformPoint(_quad.br.vertices);
        // While _modelViewSerial is 0 this still counts as stale, so the corners are recomputed at
        // each draw.
        _worldCornersSerial = _modelViewSerial;
    }
    ProgramState* state = _programState ? _programState
                                        : ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    if (V3F_C4B_T2F* out = renderer->addQuadVertices(_texture, state, _blend))
        fillQuad(out, _quad, _worldCorners, quadColor());
}

} // namespace stage
