/*
 * Shows a string as one textured quad. Setters that change the text, font, size, box or alignment
 * lead to updateContent, which fetches a matching texture from the texture cache or rasterizes a
 * new one, and sets the content size to fit. The texture holds coverage only, so colour and
 * opacity are applied in draw and need no new rendering. The label owns one reference to its
 * current texture.
 */
#include "stage/nodes/Label.h"

#include "stage/render/ProgramCache.h"
#include "stage/render/RenderCommand.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace stage {

Label* Label::create() {
    auto* label = new Label();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    // The font fields are written directly, not through their setters, so that the text is
    // rasterized once, by setString, and not after each field.
    label->_font.fontName = font;
    label->_font.fontSize = fontSize > 0 ? fontSize : 24.0f;
    label->_font.dimensions = dimensions;
    label->_font.hAlignment = hAlignment;
    label->_font.vAlignment = vAlignment;
    label->setString(text);
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The font file travels in the same fontName field as a system font name, so telling the two
    // apart is left to the rasterizer.
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

Label::~Label() {
    if (_texture) _texture->release();
}

void Label::setString(const std::string& text) {
    // Unchanged text is skipped only if it has a texture or needs none. After a failed rendering,
    // setting the same text again therefore makes another attempt.
    if (text == _text && (_texture || text.empty())) return;
    _text = text;
    updateContent();
}

void Label::setFontName(const std::string& font) {
    _font.fontName = font;
    updateContent();
}

void Label::setFontSize(float size) {
    // A size of zero or less is ignored and the old one stays, whereas createWithSystemFont
    // replaces such a size with 24.
    if (size <= 0) return;
    _font.fontSize = size;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    _font.dimensions = Size(width > 0 ? width : 0, height > 0 ? height : 0);
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, _font.vAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _font.hAlignment = hAlignment;
    _font.vAlignment = vAlignment;
    updateContent();
}

void Label::updateContent() {
    // The old texture is dropped first, so each early return below leaves the label either with a
    // matching texture or with none, which draw skips.
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    _lines = 0;
    if (_text.empty()) {
        setContentSize(_font.dimensions);
        return;
    }
    // The same text in the same font comes out the same: rendered once while a label shows it.
    std::string key = _text;
    // The separator keeps text and font name apart: "ab" with font "c" would otherwise give the
    // same key as "a" with font "bc".
    key.push_back('\0');
    key += _font.fontName;
    const float numbers[3] = {_font.fontSize, _font.dimensions.width, _font.dimensions.height};
    const int alignment[2] = {static_cast<int>(_font.hAlignment), static_cast<int>(_font.vAlignment)};
    // The raw bytes go into the key, so sizes match only when they are identical to the bit. A new
    // setting that changes the rendered picture must be added to the key too, or labels would
    // share the wrong texture.
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(reinterpret_cast<const char*>(alignment), sizeof alignment);
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* rendered = cache->getTextTexture(key, &_lines)) {
        // The label takes its own reference here, matching the release in the destructor and at
        // the top of this method. A texture made with new below already carries that reference and
        // is not retained again.
        rendered->retain();
        _texture = rendered;
        setContentSize(rendered->getContentSize());
        return;
    }
    TextRasterizer::Bitmap bitmap;
    if (!TextRasterizer::getInstance()->render(_text, _font, bitmap) || bitmap.width <= 0 ||
        bitmap.height <= 0) {
        // With nothing rendered, the label still takes up the box that was asked for.
        setContentSize(_font.dimensions);
        return;
    }
    _lines = bitmap.lines;
    auto* texture = new Texture2D();
    if (texture->initWithData(bitmap.alpha.data(), bitmap.alpha.size(), Texture2D::PixelFormat::A8,
                              bitmap.width, bitmap.height)) {
        _texture = texture;
        cache->addTextTexture(key, texture, _lines);
    } else {
        texture->release();
    }
    setContentSize(Size(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)));
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_texture || !renderer || !renderer->isActive()) return;
    const Color3B& c = getDisplayedColor();
    const unsigned a = _textColor.a * getDisplayedOpacity() / 255;
    auto channel = [&](uint8_t text, uint8_t node) {
        // Text colour is tinted by the node colour and then premultiplied, in whole numbers
        // rounded down: text 200, node 128 and alpha 128 give 100, then 50.
        return static_cast<uint8_t>(text * node / 255 * a / 255);
    };
    const Color4B color(channel(_textColor.r, c.r), channel(_textColor.g, c.g), channel(_textColor.b, c.b),
                        static_cast<uint8_t>(a));
    const float w = _contentSize.width, h = _contentSize.height;
    V3F_C4B_T2F_Quad quad;
    // The top edge, y = h, gets texture row 0, because v runs downwards while the node's y runs
    // upwards.
    quad.tl = {transform.transformPoint(Vec3(0, h, 0)), color, {0, 0}};
    quad.bl = {transform.transformPoint(Vec3(0, 0, 0)), color, {0, 1}};
    quad.tr = {transform.transformPoint(Vec3(w, h, 0)), color, {1, 0}};
    quad.br = {transform.transformPoint(Vec3(w, 0, 0)), color, {1, 1}};
    renderer->addQuad(
        quad, _texture,
        _programState ? _programState
                      : ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_A8_COLOR_NO_MVP),
        _blend);
}

} // namespace stage
