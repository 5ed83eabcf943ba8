#version 330 core
// Replays captured pixels wherever the rectangle or its shadow has coverage;
// drawn with blending off, so the stored pixels replace the screen.
in vec2 vPos;
in vec2 vUV;
out vec4 FragColor;

uniform sampler2D uTexture;
uniform vec2 uBoxPos;
uniform vec2 uBoxSize;
uniform vec2 uTranslate;
uniform mat2 uTransformInv;
uniform float uRounding;
uniform float uShadowBlur;
uniform vec2 uShadowOffset;
uniform float uShadowAlpha;

// Signed distance to a box of half extents `size` with rounded corners;
// negative inside. The inner term keeps the distance growing towards the
// centre: without it a box with rounding below 1 px would never reach full
// coverage (rounding 0 would draw at half opacity).
float roundedBoxSDF(vec2 centerPosition, vec2 size, float radius) {
    vec2 q = abs(centerPosition) - size + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

vec2 toBoxLocal(vec2 offset) {
    return offset * uTransformInv;
}

void main() {
    vec2 center = uBoxPos + uBoxSize * 0.5 + uTranslate;
    vec2 offset = vPos - center;
    vec2 halfSize = uBoxSize * 0.5;
    float d = roundedBoxSDF(toBoxLocal(offset), halfSize, uRounding);
    float alpha = 1.0 - smoothstep(-1.0, 1.0, d);

    float shadowAlpha = 0.0;
    if (uShadowBlur > 0.0 && uShadowAlpha > 0.0) {
        float sd = roundedBoxSDF(toBoxLocal(offset - uShadowOffset), halfSize, uRounding);
        shadowAlpha = (1.0 - smoothstep(-uShadowBlur, uShadowBlur, sd)) * uShadowAlpha;
    }

    if (alpha <= 0.0 && shadowAlpha <= 0.0) discard;
    FragColor = texture(uTexture, vUV);
}
