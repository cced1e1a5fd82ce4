// Sepia filter: the picture toned in warm browns.
precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    // Textures are premultiplied: work on the straight colour, then premultiply again.
    vec3 c = texColor.a > 0.0 ? texColor.rgb / texColor.a : vec3(0.0);
    vec3 sepia = vec3(dot(c, vec3(0.393, 0.769, 0.189)),
                      dot(c, vec3(0.349, 0.686, 0.168)),
                      dot(c, vec3(0.272, 0.534, 0.131)));
    gl_FragColor = vec4(min(sepia, vec3(1.0)) * texColor.a, texColor.a) * v_fragmentColor;
}
