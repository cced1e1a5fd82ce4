#pragma once
// A line or block of text drawn with FreeType (DejaVu Sans unless a font file is given).

#include "stage/base/BlendFunc.h"
#include "stage/nodes/Node.h"
#include "stage/render/TextRasterizer.h"

#include <string>

namespace stage {

class Texture2D;

class Label : public Node {
public:
    // Empty, default font at 24 pixels.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // A font file through the search paths; the default font when it cannot be read.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    bool init() override;
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Multiplied with the node's displayed colour and opacity.
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    void setFontName(const std::string& font);
    const std::string& getFontName() const { return _font.fontName; }
    void setSystemFontName(const std::string& font) { setFontName(font); }
    void setFontSize(float size);
    float getFontSize() const { return _font.fontSize; }
    void setSystemFontSize(float size) { setFontSize(size); }
    // Zero for either side: that side follows the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _font.dimensions; }
    void setWidth(float width) { setDimensions(width, _font.dimensions.height); }
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _font.vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_font.hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _font.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _font.vAlignment; }
    int getStringNumLines() const { return _lines; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }
    // The rendered text (alpha only); null while the string is empty.
    Texture2D* getTexture() const { return _texture; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Label() = default;
    void updateContent();

    std::string _text;
    FontDefinition _font;
    Color4B _textColor = Color4B::WHITE;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr;
    int _lines = 0;
};

} // namespace stage
