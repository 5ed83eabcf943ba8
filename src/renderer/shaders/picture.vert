#version 330 core
// A rectangle in logical pixels; the fragment stage gets its logical position.
layout(location = 0) in vec2 aPos;

uniform mat4 projection;
uniform vec2 uPos;
uniform vec2 uSize;

out vec2 vLogical;

void main() {
    vLogical = uPos + aPos * uSize;
    gl_Position = projection * vec4(vLogical, 0.0, 1.0);
}
