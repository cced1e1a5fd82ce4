#pragma once
// Decoded RGBA8 pixels (PNG and JPEG through stb_image), rows from the top, and PNG writing.

#include "stage/base/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class Image : public Ref {
public:
    // Larger pictures are refused before decoding: a small file may declare a huge size.
    static constexpr int MAX_SIDE = 16384;
    static constexpr long long MAX_PIXELS = 64ll * 1024 * 1024;

    Image() = default;

    // Whether a picture of that size may be decoded.
    static bool fitsLimits(int width, int height);
    // The size a picture file's header gives, without decoding it; false when the file cannot be
    // read or is not a picture the decoder knows.
    static bool readSize(const std::string& fullPath, int& width, int& height);

    // False (logged) when the file is missing, cannot be decoded or is larger than the limits.
    bool initWithImageFile(const std::string& fullPath);
    bool initWithImageData(const uint8_t* data, std::size_t size);
    // Copies width * height RGBA pixels.
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const uint8_t* getData() const { return _pixels.data(); }
    std::size_t getDataLen() const { return _pixels.size(); }
    // Whether the source had an alpha channel (JPEG has none).
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // Multiplies colour by alpha once; decoded images come premultiplied already.
    void premultiplyAlpha();
    // RGBA at (x, y), y from the top; zeros outside.
    uint32_t getPixel(int x, int y) const;

    // Writes PNG, whose alpha is straight: premultiplied pixels are divided back. With asRGB the
    // alpha channel is dropped.
    bool saveToFile(const std::string& path, bool asRGB = false) const;
    static bool savePNG(const std::string& path, const uint8_t* rgbaTopDown, int width, int height,
                        bool asRGB);

private:
    bool decode(const uint8_t* data, std::size_t size);

    std::vector<uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = true;
    bool _premultiplied = false;
};

} // namespace stage
