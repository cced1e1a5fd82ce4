// One pass of the separable Gaussian blur: the weighted sum of the texel and of its neighbours
// on both sides along `direction`, `pixelSize` apart. weights[0] is the centre's; weights[i] is
// the weight of each of the two samples i steps away.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 pixelSize;
uniform vec2 direction;
uniform int radius;
uniform float weights[64];

void main() {
    vec2 offset = pixelSize * direction;
    vec4 sum = texture2D(u_texture, v_texCoord) * weights[0];
    // GLSL ES 1.00 allows only constant loop bounds: run to the buffer's size, leave at the count.
    for (int i = 1; i < 64; ++i) {
        if (i >= radius) break;
        vec2 reach = offset * float(i);
        sum += (texture2D(u_texture, v_texCoord + reach) + texture2D(u_texture, v_texCoord - reach)) *
               weights[i];
    }
    gl_FragColor = sum * v_fragmentColor;
}
