#version 330 core
// Anti-aliased rounded rectangle with solid or four-corner fill, drop shadow,
// transform and optional blur of the backdrop copy in iChannel0.
in vec2 vPos;
out vec4 FragColor;

uniform vec4 uColor;
uniform vec2 uBoxPos;
uniform vec2 uBoxSize;
uniform vec2 uTranslate;
uniform mat2 uTransformInv;
uniform float uRounding;
uniform float uBlurAmount;
uniform float uShadowBlur;
uniform vec2 uShadowOffset;
uniform vec4 uShadowColor;
uniform int uGradientEnabled;
uniform vec4 uGradientTopLeft;
uniform vec4 uGradientTopRight;
uniform vec4 uGradientBottomLeft;
uniform vec4 uGradientBottomRight;
uniform vec2 iResolution;
uniform sampler2D iChannel0;

const float TAU = 6.28318530718;

// Signed distance to a box of half extents `size` with rounded corners;
// negative inside. The inner term keeps the distance growing towards the
// centre: without it a box with rounding below 1 px would never reach full
// coverage (rounding 0 would draw at half opacity).
float roundedBoxSDF(vec2 centerPosition, vec2 size, float radius) {
    vec2 q = abs(centerPosition) - size + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

// The inverse transform is uploaded as (c/sx, s/sx, -s/sy, c/sy); applied to
// the offset as a row vector it undoes rotate(scale(local)).
vec2 toBoxLocal(vec2 offset) {
    return offset * uTransformInv;
}

float rand(vec2 c) {
    return fract(sin(dot(c, vec2(12.9898, 78.233))) * 43758.5453);
}

vec3 backdropAt(vec2 uv) {
    return texture(iChannel0, uv).rgb;
}

vec4 fillColorAt(vec2 uv) {
    if (uGradientEnabled == 0) return uColor;
    vec4 top = mix(uGradientTopLeft, uGradientTopRight, uv.x);
    vec4 bottom = mix(uGradientBottomLeft, uGradientBottomRight, uv.x);
    vec4 g = mix(top, bottom, uv.y);
    return vec4(g.rgb, g.a * uColor.a);
}

vec3 blurredBackdrop() {
    vec2 uv = gl_FragCoord.xy / iResolution;
    vec2 pixelStep = 1.0 / iResolution;
    float blurRadiusPx = uBlurAmount * min(iResolution.x, iResolution.y);
    vec2 lo = pixelStep * 0.5;
    vec2 hi = 1.0 - pixelStep * 0.5;
    vec3 sum = backdropAt(uv);
    // Fractional on purpose: the sum is divided by it, not by the sample count.
    float repeats = mix(10.0, 28.0, clamp(uBlurAmount / 0.15, 0.0, 1.0));
    for (float i = 0.0; i < repeats; i += 1.0) {
        float angle = (i / repeats) * TAU;
        float radiusA = blurRadiusPx * (0.35 + 0.65 * rand(vec2(i, uv.x + uv.y)));
        sum += backdropAt(clamp(uv + vec2(cos(angle), sin(angle)) * radiusA * pixelStep, lo, hi));
        float angleB = angle + 0.5 * TAU / repeats;
        float radiusB = blurRadiusPx * (0.20 + 0.80 * rand(vec2(i + 2.0, uv.x + uv.y + 24.0)));
        sum += backdropAt(clamp(uv + vec2(cos(angleB), sin(angleB)) * radiusB * pixelStep, lo, hi));
    }
    return sum / (repeats * 2.0 + 1.0);
}

void main() {
    vec2 center = uBoxPos + uBoxSize * 0.5 + uTranslate;
    vec2 offset = vPos - center;
    vec2 halfSize = uBoxSize * 0.5;
    vec2 p = toBoxLocal(offset);
    float d = roundedBoxSDF(p, halfSize, uRounding);

    float shadowAlpha = 0.0;
    if (uShadowBlur > 0.0) {
        float sd = roundedBoxSDF(toBoxLocal(offset - uShadowOffset), halfSize, uRounding);
        shadowAlpha = (1.0 - smoothstep(-uShadowBlur, uShadowBlur, sd)) * uShadowColor.a;
    }

    float alpha = 1.0 - smoothstep(-1.0, 1.0, d);
    vec2 fillUV = clamp(p / max(uBoxSize, vec2(0.001)) + 0.5, 0.0, 1.0);
    vec4 fill = fillColorAt(fillUV);

    vec4 final;
    if (uBlurAmount > 0.0 && alpha > 0.0) {
        final = vec4(mix(blurredBackdrop(), fill.rgb, fill.a), alpha);
    } else {
        final = vec4(fill.rgb, fill.a * alpha);
    }

    if (shadowAlpha > 0.0 && alpha < 1.0) {
        float outA = final.a + shadowAlpha * (1.0 - final.a);
        vec3 outRgb = (final.rgb * final.a + uShadowColor.rgb * shadowAlpha * (1.0 - final.a)) / max(0.001, outA);
        FragColor = vec4(outRgb, outA);
    } else {
        FragColor = final;
    }
}
