#version 330 core
// A texture shown inside a rounded box (pictures), or only the box's shape
// (uMaskOnly: the stencil of a rounded clip; fragments outside are dropped).
in vec2 vLogical;
out vec4 FragColor;

uniform vec2 uBoxPos;
uniform vec2 uBoxSize;
uniform float uRounding;
uniform vec2 uImagePos;   // where the whole texture lands, logical pixels
uniform vec2 uImageSize;
uniform sampler2D uTexture;
uniform float uOpacity;
uniform int uMaskOnly;

float roundedBoxSDF(vec2 centerPosition, vec2 halfSize, float radius) {
    vec2 q = abs(centerPosition) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    vec2 halfSize = uBoxSize * 0.5;
    float radius = clamp(uRounding, 0.0, min(halfSize.x, halfSize.y));
    float d = roundedBoxSDF(vLogical - (uBoxPos + halfSize), halfSize, radius);
    if (uMaskOnly == 1) {
        if (d > 0.0) discard;
        FragColor = vec4(0.0);
        return;
    }
    float coverage = radius > 0.0 ? 1.0 - smoothstep(-0.5, 0.5, d) : 1.0;
    vec4 texel = texture(uTexture, (vLogical - uImagePos) / max(uImageSize, vec2(0.001)));
    FragColor = vec4(texel.rgb, texel.a * coverage * uOpacity);
}
