#version 330 core
// Quads of cached surfaces, in logical pixels. A surface may sit in a page
// shared with others: its texture coordinates are kept inside its own
// texels (half a texel in from its edges), as clamping to the edge of a
// texture of its own would.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aUVLimits;  // (min u, min v, max u, max v)

uniform mat4 projection;

out vec2 vUV;
flat out vec4 vUVLimits;

void main() {
    vUV = aUV;
    vUVLimits = aUVLimits;
    gl_Position = projection * vec4(aPos, 0.0, 1.0);
}
