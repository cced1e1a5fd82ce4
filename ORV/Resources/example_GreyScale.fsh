// Grey-scale filter: the picture's luminance, with "value" as its contrast (0.5 keeps the grey
// levels as they are, higher values spread them apart, lower ones flatten them towards mid-grey).
precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform float value;

void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    // Textures are premultiplied: work on the straight colour, then premultiply again.
    vec3 straight = texColor.a > 0.0 ? texColor.rgb / texColor.a : vec3(0.0);
    float grey = dot(straight, vec3(0.299, 0.587, 0.114));
    grey = clamp((grey - 0.5) * (2.0 * value) + 0.5, 0.0, 1.0);
    gl_FragColor = vec4(vec3(grey) * texColor.a, texColor.a) * v_fragmentColor;
}
