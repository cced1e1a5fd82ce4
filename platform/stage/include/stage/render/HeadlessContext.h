#pragma once
// A GLES2 context without a window (EGL on Mesa's surfaceless platform) that draws into an
// off-screen framebuffer of a given size.

#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

class HeadlessContext {
public:
    // Bits per channel asked of the framebuffer; depth and stencil come as one 24/8 buffer.
    struct Attributes {
        int red = 8, green = 8, blue = 8, alpha = 8;
        int depth = 24, stencil = 8;
    };

    // Null (logged) when no EGL display, context or framebuffer can be had.
    static std::unique_ptr<HeadlessContext> create(int width, int height, const Attributes& attributes);
    static std::unique_ptr<HeadlessContext> create(int width, int height) {
        return create(width, height, Attributes{});
    }
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool makeCurrent();
    // The id the GL device knows this context by.
    uint32_t getId() const { return _id; }
    // Replaces the framebuffer's storage; its contents are lost.
    bool resize(int width, int height);
    uint32_t getFramebuffer() const { return _framebuffer; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

    // The framebuffer's pixels, RGBA, rows from the top.
    std::vector<uint8_t> readPixels();

private:
    HeadlessContext() = default;
    bool createFramebuffer();
    void destroyFramebuffer();

    void* _context = nullptr;
    uint32_t _id = 0;
    Attributes _attributes;
    int _width = 0;
    int _height = 0;
    uint32_t _framebuffer = 0;
    uint32_t _colorBuffer = 0;
    uint32_t _depthStencilBuffer = 0;
};

} // namespace stage
