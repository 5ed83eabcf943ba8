#version 330 core
// Absolute logical positions; uv is the position normalised to the polygon's
// bounding box, for the gradient.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;

uniform mat4 projection;

out vec2 vUV;

void main() {
    vUV = aUV;
    gl_Position = projection * vec4(aPos, 0.0, 1.0);
}
