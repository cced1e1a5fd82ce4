#pragma once
// The names every program is written against, the keys of the stock programs and their vertex
// shader sources, for fragment files that pair with them.
//
// Attributes (bound to fixed locations before linking):
//   attribute vec4 a_position;   // location 0
//   attribute vec4 a_color;      // location 1, premultiplied by the node's displayed opacity
//   attribute vec2 a_texCoord;   // location 2
// Varyings written by the stock vertex shaders:
//   varying vec4 v_fragmentColor;   // (not in the position-texture shaders)
//   varying vec2 v_texCoord;
// Uniforms the renderer sets when a program declares them:
//   uniform mat4 u_PMatrix;     // projection
//   uniform mat4 u_MVMatrix;    // model-view (identity for vertices already in world space)
//   uniform mat4 u_MVPMatrix;   // u_PMatrix * u_MVMatrix
//   uniform sampler2D u_texture;   // the drawn node's own texture, unit 0
//   uniform float u_alphaValue;    // the alpha-test threshold of the alpha-test programs
// Samplers a program state sets by name take units 1, 2, ... in the order they are first set.
//
// Sprites, labels and particles send their vertices in world space, so u_MVMatrix is the identity
// for them and the "no-MVP" vertex shaders (projection only) and the MVP ones give the same result.

namespace stage::stock {

// Program keys in the program cache.
inline constexpr const char* POSITION_TEXTURE_COLOR = "position-texture-color";
inline constexpr const char* POSITION_TEXTURE_COLOR_NO_MVP = "position-texture-color no-MVP";
inline constexpr const char* POSITION_TEXTURE_A8_COLOR = "position-texture-A8-color";
inline constexpr const char* POSITION_TEXTURE_A8_COLOR_NO_MVP = "position-texture-A8-color no-MVP";
inline constexpr const char* POSITION_TEXTURE = "position-texture";
// Discard where the texture alpha is at or below u_alphaValue; the vertex colour is ignored, so
// an invisible (opacity 0) stencil still clips.
inline constexpr const char* POSITION_TEXTURE_ALPHA_TEST = "position-texture alpha-test";
inline constexpr const char* POSITION_TEXTURE_ALPHA_TEST_NO_MV = "position-texture alpha-test no-MV";
// The position-texture-colour no-MVP program over up to eight textures at once: a_texUnit (location
// 3) names the unit each vertex samples (u_texture, u_texture1 ... u_texture7). The renderer draws
// neighbouring sprites of the stock program with it; it gives the same pixels.
inline constexpr const char* POSITION_TEXTURE_COLOR_NO_MVP_MULTI = "position-texture-color no-MVP multi";
inline constexpr const char* POSITION_COLOR = "position-color";
inline constexpr const char* POSITION_COLOR_NO_MVP = "position-color no-MVP";

// Vertex shader sources (GLSL ES 1.00).
// Position, texture coordinate and colour, with the full model-view-projection transform.
extern const char* const POSITION_TEXTURE_COLOR_VERT;
// The same with the projection only, for vertices already in world space.
extern const char* const POSITION_TEXTURE_COLOR_NO_MVP_VERT;
// Position and texture coordinate with the full transform (no vertex colour).
extern const char* const POSITION_TEXTURE_VERT;
extern const char* const POSITION_TEXTURE_NO_MVP_VERT;
extern const char* const POSITION_TEXTURE_COLOR_NO_MVP_MULTI_VERT;
extern const char* const POSITION_COLOR_VERT;
extern const char* const POSITION_COLOR_NO_MVP_VERT;
// The A8 programs (labels and skeletons) use the position-texture-colour vertex shaders.
extern const char* const POSITION_TEXTURE_A8_COLOR_VERT;

// Fragment shader sources.
extern const char* const POSITION_TEXTURE_COLOR_FRAG;
extern const char* const POSITION_TEXTURE_COLOR_MULTI_FRAG;
extern const char* const POSITION_TEXTURE_A8_COLOR_FRAG;
extern const char* const POSITION_TEXTURE_FRAG;
extern const char* const POSITION_TEXTURE_ALPHA_TEST_FRAG;
extern const char* const POSITION_COLOR_FRAG;

} // namespace stage::stock
