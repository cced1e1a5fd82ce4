/*
 * Manages one GL texture that may be created before a GL context exists. Pixel data is checked and
 * copied into _pending, then uploaded at once if a context is current, or else on the first
 * getName call that finds one. After the upload the CPU copy is freed and the GL texture is the
 * sole copy. The texture remembers the context that made its name, and in another context that
 * name is neither used nor deleted.
 */
#include "stage/render/Texture2D.h"

#include "stage/base/Log.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Image.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace stage {

namespace {
// The unsized format serves as both internal and external format in the upload, as OpenGL ES 2
// requires the two to match.
void glFormat(Texture2D::PixelFormat format, GLenum& fmt, GLenum& type) {
    switch (format) {
    case Texture2D::PixelFormat::RGBA8888:
        fmt = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        break;
    case Texture2D::PixelFormat::RGB888:
        fmt = GL_RGB;
        type = GL_UNSIGNED_BYTE;
        break;
    case Texture2D::PixelFormat::RGB565:
        fmt = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case Texture2D::PixelFormat::A8:
        fmt = GL_ALPHA;
        type = GL_UNSIGNED_BYTE;
        break;
    }
}
} // namespace

int Texture2D::getBitsPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
        return 32;
    case PixelFormat::RGB888:
        return 24;
    case PixelFormat::RGB565:
        return 16;
    case PixelFormat::A8:
        return 8;
    }
    return 32;
}

Texture2D::~Texture2D() {
    releaseName();
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, PixelFormat::RGBA8888);
}

// Reads the image as four bytes per pixel and packs it into the requested format. RGB formats drop
// the alpha byte, and A8 keeps nothing else.
bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    const int w = image->getWidth(), h = image->getHeight();
    const uint8_t* src = image->getData();
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> converted;
    switch (format) {
    case PixelFormat::RGBA8888:
        break;
    case PixelFormat::RGB888:
        converted.resize(count * 3);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(&converted[i * 3], &src[i * 4], 3);
        break;
    case PixelFormat::RGB565:
        converted.resize(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = &src[i * 4];
            // Keeps the top 5, 6 and 5 bits: (255,128,0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00. It
            // is stored in native byte order, the way GL reads 16-bit pixels.
            uint16_t v = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
            std::memcpy(&converted[i * 2], &v, 2);
        }
        break;
    case PixelFormat::A8:
        converted.resize(count);
        for (size_t i = 0; i < count; ++i)
            converted[i] = src[i * 4 + 3];
        break;
    }
    _premultiplied = image->hasPremultipliedAlpha();
    // RGBA needs no conversion, so the image's own bytes are passed on; store copies them.
    if (format == PixelFormat::RGBA8888) return store(src, count * 4, format, w, h);
    return store(converted.data(), converted.size(), format, w, h);
}

bool Texture2D::initWithData(const void* data, std::size_t size, PixelFormat format, int pixelsWide,
                             int pixelsHigh) {
    return store(data, size, format, pixelsWide, pixelsHigh);
}

bool Texture2D::fitsDevice(int pixelsWide, int pixelsHigh) const {
    const int most = GLDevice::getInstance()->getMaxTextureSize();
    // An unknown maximum lets the size pass here; upload repeats the check once a context is
    // current.
    if (most <= 0 || (pixelsWide <= most && pixelsHigh <= most)) return true;
    log("Texture2D: %s%s%sa %dx%d texture is larger than the GL maximum of %d; it is not made",
        _path.empty() ? "" : "\"", _path.c_str(), _path.empty() ? "" : "\": ", pixelsWide, pixelsHigh, most);
    return false;
}

bool Texture2D::store(const void* data, std::size_t size, PixelFormat format, int pixelsWide,
                      int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0 || !fitsDevice(pixelsWide, pixelsHigh)) return false;
    // A 10x10 RGB565 texture needs 10 * 10 * 2 = 200 bytes.
    const size_t needed = static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) *
                          static_cast<size_t>(getBitsPerPixel(format) / 8);
    if (!data || size < needed) {
        log("Texture2D: %zu bytes given for a %dx%d texture that needs %zu", size, pixelsWide, pixelsHigh,
            needed);
        return false;
    }
    // The old GL texture is given up after the checks have passed, so rejected data leaves it in
    // place.
    releaseName();
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _format = format;
    _hasContents = true;
    _tooLarge = false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies exactly the bytes needed. The caller's buffer can go after the call, and surplus
    // bytes are ignored.
    _pending.assign(bytes, bytes + needed);
    if (GLDevice::getInstance()->isContextCurrent()) upload();
    return true;
}

bool Texture2D::updateWithData(const void* data, std::size_t size) {
    const size_t needed = static_cast<size_t>(_pixelsWide) * static_cast<size_t>(_pixelsHigh) *
                          static_cast<size_t>(getBitsPerPixel(_format) / 8);
    // Zero bytes needed means the texture has no size yet, so there is nothing to update.
    if (!data || needed == 0 || size < needed) return false;
    GLDevice* device = GLDevice::getInstance();
    // Without a live name in the current context there is nothing to overwrite, so the data goes
    // through store as for a new texture.
    if (!_name || _contextId != device->getCurrentContext() || !device->isContextCurrent())
        return store(data, size, _format, _pixelsWide, _pixelsHigh);
    GLenum fmt = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(_format, fmt, type);
    device->bindTexture(0, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _pixelsWide, _pixelsHigh, fmt, type, data);
    _hasContents = true;
    return true;
}

// Reserves a texture with undefined pixels. Clearing _hasContents tells getName that it may upload
// without any pending data.
bool Texture2D::initEmpty(int pixelsWide, int pixelsHigh, PixelFormat format) {
    if (pixelsWide <= 0 || pixelsHigh <= 0 || !fitsDevice(pixelsWide, pixelsHigh)) return false;
    releaseName();
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _format = format;
    _hasContents = false;
    _tooLarge = false;
    _pending.clear();
    if (GLDevice::getInstance()->isContextCurrent()) upload();
    return true;
}

void Texture2D::upload() {
    GLDevice* device = GLDevice::getInstance();
    // Made without a context: the size is checked now, once.
    if (!fitsDevice(_pixelsWide, _pixelsHigh)) {
        // Remembered so that getName does not repeat the check and its log entry on each call.
        _tooLarge = true;
        // Swapping with an empty vector gives the memory back; clear would keep the capacity.
        std::vector<uint8_t>().swap(_pending);
        return;
    }
    GLenum fmt = GL_RGBA, type = GL_UNSIGNED_BYTE;
    glFormat(_format, fmt, type);
    GLuint name = 0;
    glGenTextures(1, &name);
    _name = name;
    _contextId = device->getCurrentContext();
    device->bindTexture(0, _name);
    // Rows are tightly packed. A 3-pixel RGB888 row is 9 bytes, but the default alignment of 4
    // would make GL step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null pointer allocates the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(fmt), _pixelsWide, _pixelsHigh, 0, fmt, type,
                 _hasContents ? _pending.data() : nullptr);
    // OpenGL ES 2 samples textures whose sides are not powers of two only with clamped edges and
    // no mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
    // The GL copy is the texture now.
    std::vector<uint8_t>().swap(_pending);
}

// Acts on the bound texture, so callers bind it first.
void Texture2D::applyFilter() {
    GLint filter = _antiAlias ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Deletes the name just in the context that made it, because the same number may belong to a
// different texture elsewhere. The device is told to forget it first, since GL can hand the number
// out again.
void Texture2D::releaseName() {
    GLDevice* device = GLDevice::getInstance();
    if (_name && device->getCurrentContext() == _contextId) {
        device->forgetTexture(_name);
        glDeleteTextures(1, &_name);
    }
    _name = 0;
    _contextId = 0;
}

// Returns the GL name, uploading on first use. Zero means there is nothing to draw with now: no
// current context, a name from another context, or a texture that is too large or was never given
// a size.
uint32_t Texture2D::getName() {
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) return 0;
    if (_name && _contextId == device->getCurrentContext()) return _name;
    if (_name) return 0; // made under another context; its pixels are gone
    if (_tooLarge) return 0;
    if (_pixelsWide > 0 && (!_pending.empty() || !_hasContents)) upload();
    return _name;
}

void Texture2D::setAntiAliasTexParameters() {
    _antiAlias = true;
    // A first getName may upload and so apply the filter already. When it returns 0, the flag
    // alone is kept and takes effect at the upload.
    if (getName()) {
        GLDevice::getInstance()->bindTexture(0, _name);
        applyFilter();
    }
}

void Texture2D::setAliasTexParameters() {
    _antiAlias = false;
    if (getName()) {
        GLDevice::getInstance()->bindTexture(0, _name);
        applyFilter();
    }
}

} // namespace stage
