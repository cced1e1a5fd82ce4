#pragma once
// A textured quad: from a picture file, a texture, a rectangle of one or a sprite frame; flips,
// blend function and a replaceable program state.

#include "stage/base/BlendFunc.h"
#include "stage/nodes/Node.h"
#include "stage/render/RenderCommand.h"

#include <string>

namespace stage {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // An empty sprite: no texture, draws nothing.
    static Sprite* create();
    // Null (logged) when the file is missing or cannot be decoded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    // Null for a null texture.
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    // Each init resets the anchor to the centre and the rectangle to the picture's.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    // Swaps the texture and keeps the rectangle; the blend becomes the texture's default.
    virtual void setTexture(Texture2D* texture);
    // Loads the file through the texture cache and shows all of it; false when it cannot.
    bool setTexture(const std::string& filename);
    Texture2D* getTexture() const { return _texture; }

    // In texture pixels; sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    // The current frame: the texture, its rectangle, rotation, trim offset and untrimmed size. A
    // sprite of a plain picture gives the whole texture, offset 0, not rotated.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void setOpacityModifyRGB(bool modify) override { _opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // The offset of the drawn quad from the bottom-left of the content (trimmed frames).
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    // The quad in node space as it is drawn (colours filled at draw time).
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite() = default;
    void updateQuad();
    // The quad's colour for the displayed colour and opacity (premultiplied when the texture is).
    Color4B quadColor() const;
    // Fills the command for this sprite's quad with the given world transform.
    void queueQuad(Renderer* renderer, const Mat4& transform, const V3F_C4B_T2F_Quad& quad);

    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    Size _originalSize;
    Vec2 _unflippedOffsetFromCenter;
    Vec2 _offsetPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _opacityModifyRGB = true;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quad;
    // The quad's corners in world space for the model-view of that serial (0: none yet).
    Vec3 _worldCorners[4];
    uint32_t _worldCornersSerial = 0;
};

} // namespace stage
