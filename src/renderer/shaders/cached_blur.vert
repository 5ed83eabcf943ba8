#version 330 core
// Quad over the captured pixel rectangle; v is flipped because the capture is
// a framebuffer copy whose first row is the bottom one.
layout(location = 0) in vec2 aPos;

uniform mat4 projection;
uniform vec2 uPos;
uniform vec2 uSize;

out vec2 vPos;
out vec2 vUV;

void main() {
    vec2 pos = uPos + aPos * uSize;
    vPos = pos;
    vUV = vec2(aPos.x, 1.0 - aPos.y);
    gl_Position = projection * vec4(pos, 0.0, 1.0);
}
