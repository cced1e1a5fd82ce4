/*
 * Copies a rectangle of the framebuffer into tightly packed RGBA bytes, then reverses the order of
 * its rows.
 */
#include "GLReadback.h"

#include <GLES2/gl2.h>

#include <cstring>

namespace stage {

std::vector<uint8_t> readFramebufferTopDown(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    // An alignment of 8 set elsewhere would pad a 3-pixel row from 12 bytes to 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int r = 0; r < height; ++r)
        std::memcpy(&topDown[static_cast<size_t>(r) * row],
                    &bottomUp[static_cast<size_t>(height - 1 - r) * row], row);
    return topDown;
}

} // namespace stage
