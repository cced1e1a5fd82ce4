#pragma once
// An off-screen canvas: what is visited between begin() and end() is drawn into its texture, in
// the order of the frame's commands. The texture is stored bottom-up: the render texture's own
// sprite shows it upright (it is flipped), a plain sprite of the texture shows it upside down.

#include "stage/base/Color.h"
#include "stage/nodes/Node.h"
#include "stage/render/Texture2D.h"

#include <string>

namespace stage {

class Image;
class Sprite;

class RenderTexture : public Node {
public:
    // GL_DEPTH24_STENCIL8 (0x88F0) as depthStencilFormat adds a depth and stencil buffer.
    static constexpr uint32_t DEPTH24_STENCIL8 = 0x88F0;

    // w x h pixels (points equal pixels), transparent at first. Null for an empty size.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 uint32_t depthStencilFormat = 0);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                uint32_t depthStencilFormat);
    // A capture of an area of `size` points stored at `pixelsPerPoint` (the screen's pixels per
    // design unit, so a capture costs what the screen shows). Passes still draw in points, and
    // its sprite shows the capture at `size`. Used for scene captures (grids, cross-fades).
    static RenderTexture* createCapture(const Size& size, float pixelsPerPoint,
                                        Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                        uint32_t depthStencilFormat = 0);
    // The screen's pixels per design unit, at most 1: the density scene captures are stored at.
    static float captureDensity();
    ~RenderTexture() override;

    // Starts a pass: what is queued until end() draws into the texture with a projection that
    // maps (0..w, 0..h) onto it, origin bottom-left.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void end();
    // A pass of its own that only clears.
    void clear(float r, float g, float b, float a);
    void clearDepth(float depth);
    void clearStencil(int stencil);

    // Visits a subtree into the pass with the node's own transform in its parent (its world
    // placement is not added). Call between begin() and end().
    void visitInto(Node* node);

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return _texture; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // The area a pass draws into, in points (the pixel size unless made with createCapture).
    const Size& getCaptureSize() const { return _pointsSize; }

    // Runs what is queued so far and reads the texture back, upright (first row at the top).
    // Null without a GL context.
    Image* newImage();
    bool saveToFile(const std::string& path);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;

protected:
    RenderTexture() = default;
    bool ensureFramebuffer();
    void releaseFramebuffer();
    void queueClear(uint32_t mask, const Color4F& color, float depth, int stencil);

    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _pointsSize;
    Texture2D::PixelFormat _format = Texture2D::PixelFormat::RGBA8888;
    uint32_t _depthStencilFormat = 0;
    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    uint32_t _framebuffer = 0;
    uint32_t _depthStencil = 0;
    uint32_t _contextId = 0;
    int _passes = 0;
};

} // namespace stage
