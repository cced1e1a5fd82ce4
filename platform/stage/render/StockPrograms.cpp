/*
 * Holds the GLSL ES sources of the stock shader programs as plain strings. A vertex shader and a
 * fragment shader form a pair when their varyings agree in name and type, so a varying renamed in
 * one must be renamed in its partners. The vertex shaders come in two families: those taking
 * u_MVPMatrix transform positions fully, and the NO_MVP ones apply just u_PMatrix. Attribute and
 * uniform names are the interface to the code that binds them.
 */
#include "stage/render/StockPrograms.h"

namespace stage::stock {

const char* const POSITION_TEXTURE_COLOR_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// With the projection alone applied here, vertices must arrive with their model and view
// transforms already worked in. Quads with different transforms can then share one draw call.
const char* const POSITION_TEXTURE_COLOR_NO_MVP_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Adds a texture unit per vertex. It is a float because attributes in this GLSL version cannot be
// integers. Corners with equal values interpolate to that value, and the fragment shader compares
// against halves to absorb rounding: unit 5 fails 3.5, passes 5.5, fails 4.5 and so samples
// u_texture5.
const char* const POSITION_TEXTURE_COLOR_NO_MVP_MULTI_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute float a_texUnit;
uniform mat4 u_PMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying float v_texUnit;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_texUnit = a_texUnit;
}
)";

// Shares the pointer, not a copy of the text. It must stay below the string it names, because
// objects in one file are initialised in order.
const char* const POSITION_TEXTURE_A8_COLOR_VERT = POSITION_TEXTURE_COLOR_VERT;

const char* const POSITION_TEXTURE_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const POSITION_TEXTURE_NO_MVP_VERT = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_PMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const POSITION_COLOR_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const POSITION_COLOR_NO_MVP_VERT = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_PMatrix;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Fragment shaders have no default float precision in GLSL ES, so the precision line is required
// for the source to compile.
const char* const POSITION_TEXTURE_COLOR_FRAG = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// Every vertex of a quad names the same unit, so each fragment takes exactly one branch.
const char* const POSITION_TEXTURE_COLOR_MULTI_FRAG = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying float v_texUnit;
uniform sampler2D u_texture;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_texture4;
uniform sampler2D u_texture5;
uniform sampler2D u_texture6;
uniform sampler2D u_texture7;
void main() {
    vec4 texel;
    if (v_texUnit < 3.5) {
        if (v_texUnit < 1.5) {
            if (v_texUnit < 0.5) texel = texture2D(u_texture, v_texCoord);
            else texel = texture2D(u_texture1, v_texCoord);
        } else {
            if (v_texUnit < 2.5) texel = texture2D(u_texture2, v_texCoord);
            else texel = texture2D(u_texture3, v_texCoord);
        }
    } else {
        if (v_texUnit < 5.5) {
            if (v_texUnit < 4.5) texel = texture2D(u_texture4, v_texCoord);
            else texel = texture2D(u_texture5, v_texCoord);
        } else {
            if (v_texUnit < 6.5) texel = texture2D(u_texture6, v_texCoord);
            else texel = texture2D(u_texture7, v_texCoord);
        }
    }
    gl_FragColor = v_fragmentColor * texel;
}
)";

// An alpha texture samples as black in its colour channels, so just .a is read. It scales all four
// components: red (1,0,0,1) at coverage 0.5 becomes (0.5,0,0,0.5), a premultiplied colour.
const char* const POSITION_TEXTURE_A8_COLOR_FRAG = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord).a;
}
)";

const char* const POSITION_TEXTURE_FRAG = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// The comparison includes equality, so a threshold of 0 still drops fully transparent texels. A
// discarded fragment writes no colour, depth or stencil.
const char* const POSITION_TEXTURE_ALPHA_TEST_FRAG = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaValue) discard;
    gl_FragColor = texColor;
}
)";

const char* const POSITION_COLOR_FRAG = R"(
precision mediump float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

} // namespace stage::stock
