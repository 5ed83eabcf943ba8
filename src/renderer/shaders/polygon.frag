#version 330 core
in vec2 vUV;
out vec4 FragColor;

uniform vec4 uColor;
uniform int uGradientEnabled;
uniform vec4 uGradientTopLeft;
uniform vec4 uGradientTopRight;
uniform vec4 uGradientBottomLeft;
uniform vec4 uGradientBottomRight;

void main() {
    if (uGradientEnabled == 1) {
        vec2 uv = clamp(vUV, 0.0, 1.0);
        vec4 top = mix(uGradientTopLeft, uGradientTopRight, uv.x);
        vec4 bottom = mix(uGradientBottomLeft, uGradientBottomRight, uv.x);
        FragColor = mix(top, bottom, uv.y);
    } else {
        FragColor = uColor;
    }
}
