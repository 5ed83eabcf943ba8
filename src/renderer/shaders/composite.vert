#version 330 core
// Textured quad; the quad's top edge carries v = 1 so bottom-up textures
// (framebuffer copies, offscreen surfaces) appear upright.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;

uniform mat4 projection;
uniform vec2 uPos;
uniform vec2 uSize;
uniform vec2 uUVPos;
uniform vec2 uUVSize;

out vec2 vUV;

void main() {
    vUV = uUVPos + aUV * uUVSize;
    gl_Position = projection * vec4(uPos + aPos * uSize, 0.0, 1.0);
}
