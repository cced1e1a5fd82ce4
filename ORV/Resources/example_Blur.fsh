// Blur filter: a Gaussian-weighted grid of samples around each pixel. "resolution" is the node's
// size in texture pixels, "blurRadius" the reach in those pixels and "sampleNum" the samples on
// each side of the centre (at most 8).
precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

const int MAX_SAMPLES = 8;

void main() {
    float samples = clamp(floor(sampleNum), 0.0, float(MAX_SAMPLES));
    vec2 stepSize = samples > 0.0 ? blurRadius / max(resolution, vec2(1.0)) / samples : vec2(0.0);
    float sigma = max(samples, 1.0) * 0.5;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int y = -MAX_SAMPLES; y <= MAX_SAMPLES; ++y) {
        if (abs(float(y)) > samples) continue;
        for (int x = -MAX_SAMPLES; x <= MAX_SAMPLES; ++x) {
            if (abs(float(x)) > samples) continue;
            vec2 offset = vec2(float(x), float(y));
            float w = exp(-dot(offset, offset) / (2.0 * sigma * sigma));
            sum += texture2D(u_texture, v_texCoord + offset * stepSize) * w;
            weights += w;
        }
    }
    gl_FragColor = sum / weights * v_fragmentColor;
}
