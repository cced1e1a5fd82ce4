#pragma once
// What nodes queue for drawing: vertex layouts and the triangles command.

#include "stage/base/BlendFunc.h"
#include "stage/base/Color.h"
#include "stage/base/Mat4.h"
#include "stage/base/Vec.h"

#include <cstddef>
#include <cstdint>

namespace stage {

class ProgramState;
class Texture2D;

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// One vertex: position, premultiplied colour, texture coordinate (24 bytes, as the shaders read it).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four corners, in the order the quad index pattern expects.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Indexed triangles with the state to draw them with. The renderer copies the vertices and indices
// when the command is added; consecutive commands with the same texture, program state, blend and
// model-view matrix are drawn in one call.
struct TrianglesCommand {
    const V3F_C4B_T2F* vertices = nullptr;
    std::size_t vertexCount = 0;
    // Relative to the first vertex of this command.
    const uint16_t* indices = nullptr;
    std::size_t indexCount = 0;
    // Null draws with texture 0 (position-colour programs).
    Texture2D* texture = nullptr;
    // Required; read when the command executes.
    ProgramState* programState = nullptr;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // Identity for vertices already in world space (sprites, labels, particles).
    Mat4 modelView;
};

} // namespace stage
