#version 330 core
// Unit quad stretched over the rectangle's screen bounds (logical pixels).
layout(location = 0) in vec2 aPos;

uniform mat4 projection;
uniform vec2 uPos;
uniform vec2 uSize;

out vec2 vPos;

void main() {
    vec2 pos = uPos + aPos * uSize;
    vPos = pos;
    gl_Position = projection * vec4(pos, 0.0, 1.0);
}
