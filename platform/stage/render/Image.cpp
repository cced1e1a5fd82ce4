/*
 * Decodes pictures into 8-bit RGBA with alpha multiplied into the colours, and writes pixels out
 * as PNG. File and memory input both end in decode, while initWithRawData takes ready pixels and
 * the caller's word on whether they are premultiplied. _hasAlpha and _premultiplied decide whether
 * premultiplyAlpha and saveToFile have colours to convert.
 */
#include "stage/render/Image.h"

#include "stage/base/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace stage {

bool Image::initWithImageFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        log("Image: cannot open \"%s\"", fullPath.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!decode(bytes.data(), bytes.size())) {
        log("Image: cannot decode \"%s\"", fullPath.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, std::size_t size) {
    if (!decode(data, size)) {
        log("Image: cannot decode %zu bytes of image data", size);
        return false;
    }
    return true;
}

bool Image::fitsLimits(int width, int height) {
    // The product is formed in 64 bits, since two int sides could overflow an int.
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
           static_cast<long long>(width) * height <= MAX_PIXELS;
}

bool Image::readSize(const std::string& fullPath, int& width, int& height) {
    int channels = 0;
    // Reads the header without unpacking pixels, and does not apply fitsLimits.
    return stbi_info(fullPath.c_str(), &width, &height, &channels) != 0;
}

bool Image::decode(const uint8_t* data, std::size_t size) {
    // The decoder takes its length as an int, so a larger size would turn negative in the cast
    // below.
    if (!data || size == 0 || size > 0x7fffffff) return false;
    int w = 0, h = 0, channels = 0;
    const int length = static_cast<int>(size);
    // The size is read from the header and checked first, so a huge picture is refused before
    // memory is taken for its pixels.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return false;
    if (!fitsLimits(w, h)) {
        log("Image: %dx%d is too large", w, h);
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels) return false;
    _width = w;
    _height = h;
    // The pixels come back with four channels whatever the source had, but channels still reports
    // the source's own count: 2 is grey with alpha, 4 is RGBA.
    _hasAlpha = channels == 2 || channels == 4;
    _pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    // Cleared because the object may hold an earlier picture, whose flag would make
    // premultiplyAlpha return at once.
    _premultiplied = false;
    premultiplyAlpha();
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    _pixels.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    _hasAlpha = true;
    _premultiplied = premultiplied;
    return true;
}

void Image::premultiplyAlpha() {
    if (_premultiplied) return;
    // Without alpha each pixel is opaque and multiplying would change nothing, so only the flag is
    // set.
    if (_hasAlpha) {
        for (size_t i = 0; i + 3 < _pixels.size(); i += 4) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
            unsigned a = _pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                _pixels[i + c] = static_cast<uint8_t>((_pixels[i + c] * a + 127) / 255);
        }
    }
    _premultiplied = true;
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p =
        &_pixels[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4];
    // Red takes the top byte, so opaque red reads as 0xff0000ff. The 0 returned outside the
    // picture looks the same as transparent black.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool Image::saveToFile(const std::string& path, bool asRGB) const {
    // PNG stores colours not multiplied by alpha, so premultiplied ones are divided back in a
    // copy. With asRGB the alpha is dropped and the colours are written as stored.
    if (asRGB || !_premultiplied || !_hasAlpha) return savePNG(path, _pixels.data(), _width, _height, asRGB);
    std::vector<uint8_t> straight(_pixels);
    for (size_t i = 0; i + 3 < straight.size(); i += 4) {
        const unsigned a = straight[i + 3];
        // Alpha 0 would divide by zero, and 255 changes nothing.
        if (a == 0 || a == 255) continue;
        // Rounding loses a little: 200 stored as 100 at alpha 128 comes back as 199. The cap holds
        // raw input whose colour exceeds its alpha: 120 at alpha 100 would give 306.
        for (int c = 0; c < 3; ++c)
            straight[i + c] = static_cast<uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
    }
    return savePNG(path, straight.data(), _width, _height, false);
}

bool Image::savePNG(const std::string& path, const uint8_t* rgbaTopDown, int width, int height, bool asRGB) {
    if (!rgbaTopDown || width <= 0 || height <= 0) return false;
    int ok = 0;
    if (asRGB) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3)
            std::memcpy(&rgb[j], &rgbaTopDown[i], 3);
        ok = stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
    } else {
        ok = stbi_write_png(path.c_str(), width, height, 4, rgbaTopDown, width * 4);
    }
    if (!ok) log("Image: cannot write \"%s\"", path.c_str());
    return ok != 0;
}

} // namespace stage
