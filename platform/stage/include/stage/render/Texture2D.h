#pragma once
// A GL texture with its size and pixel format; uploaded once a context is current.

#include "stage/base/BlendFunc.h"
#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class Image;

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGB888, RGB565, A8 };

    Texture2D() = default;
    ~Texture2D() override;

    // Textures larger than the context's maximum size are refused (logged): the driver would
    // fail or stall on them. Without a current context the size is checked at upload; a texture
    // refused then draws nothing.

    // From a decoded image: RGBA8888 (premultiplied) or converted to the format given.
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    // Pixels already in the format, rows tightly packed from the top (texture v = 0).
    bool initWithData(const void* data, std::size_t size, PixelFormat format, int pixelsWide, int pixelsHigh);
    // New contents of the same size and format (pictures that change every frame, e.g. video):
    // replaces the pixels in place instead of making a new texture. False for a size that does
    // not match.
    bool updateWithData(const void* data, std::size_t size);
    // Storage without contents, for render targets. Needs a current context to be drawable.
    bool initEmpty(int pixelsWide, int pixelsHigh, PixelFormat format);

    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // In points; the content scale factor is 1, so points are pixels.
    Size getContentSize() const {
        return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    }
    Size getContentSizeInPixels() const { return getContentSize(); }
    PixelFormat getPixelFormat() const { return _format; }
    static int getBitsPerPixel(PixelFormat format);

    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { _premultiplied = premultiplied; }
    // The blend a node gets by default for this texture.
    BlendFunc getDefaultBlendFunc() const {
        return _premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }

    // The GL name under the current context, uploading pending pixels first; 0 when there is
    // no context or the texture was made under another one.
    uint32_t getName();
    // Linear (default) or nearest filtering.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAlias() const { return _antiAlias; }

    // The cache key (full path) for textures from files.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

private:
    bool store(const void* data, std::size_t size, PixelFormat format, int pixelsWide, int pixelsHigh);
    // False (logged) when the current context cannot hold a texture of that size.
    bool fitsDevice(int pixelsWide, int pixelsHigh) const;
    void upload();
    void releaseName();
    void applyFilter();

    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    bool _premultiplied = true;
    bool _antiAlias = true;
    bool _hasContents = false;
    bool _tooLarge = false;
    std::vector<uint8_t> _pending;
    uint32_t _name = 0;
    uint32_t _contextId = 0;
    std::string _path;
};

} // namespace stage
