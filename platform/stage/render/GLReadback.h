#pragma once
// Reads the bound framebuffer back as RGBA rows from the top (GL gives them from the bottom).

#include <cstdint>
#include <vector>

namespace stage {

std::vector<uint8_t> readFramebufferTopDown(int x, int y, int width, int height);

} // namespace stage
