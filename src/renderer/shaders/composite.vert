#version 330 core
// Quads of cached surfaces, in logical pixels. Each vertex names the texture
// unit of its surface, so surfaces on different textures share one draw.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in float aUnit;

uniform mat4 projection;

out vec2 vUV;
flat out int vUnit;

void main() {
    vUV = aUV;
    vUnit = int(aUnit + 0.5);
    gl_Position = projection * vec4(aPos, 0.0, 1.0);
}
