#version 330 core
in vec2 vUV;
flat in vec4 vUVLimits;
out vec4 FragColor;

uniform sampler2D uTexture;

void main() {
    FragColor = texture(uTexture, clamp(vUV, vUVLimits.xy, vUVLimits.zw));
}
