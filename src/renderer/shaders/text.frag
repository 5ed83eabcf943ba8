#version 330 core
// Glyphs as signed-distance fields (textMode 1) or plain coverage bitmaps.
in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D text;
uniform vec4 textColor;
uniform int textMode;
uniform float sdfEdgeValue;
uniform float sdfPxRange;
uniform float sdfSoftness;
uniform float sdfBias;
uniform float sdfMinWidth;
uniform float sdfDiscardThreshold;
uniform float sdfSmallTextBlend;

float sampleAt(vec2 delta) {
    return texture(text, TexCoords + delta).r;
}

void main() {
    float sampleValue = texture(text, TexCoords).r;
    float alpha = sampleValue;
    if (textMode == 1) {
        // Small text: soften the field with a cross-shaped filter so thin
        // strokes do not break up.
        if (sdfSmallTextBlend > 0.001) {
            vec2 texel = 1.0 / vec2(textureSize(text, 0));
            vec2 off = texel * (0.60 * sdfSmallTextBlend);
            float filtered = (2.0 * sampleValue + sampleAt(vec2(off.x, 0.0)) + sampleAt(vec2(-off.x, 0.0)) +
                              sampleAt(vec2(0.0, off.y)) + sampleAt(vec2(0.0, -off.y))) / 6.0;
            sampleValue = mix(sampleValue, filtered, sdfSmallTextBlend);
        }
        float texelDistance = (sampleValue - sdfEdgeValue) * (sdfPxRange / max(sdfEdgeValue, 0.0001));
        float aaWidth = max(fwidth(texelDistance) * sdfSoftness, sdfMinWidth);
        alpha = smoothstep(-aaWidth, aaWidth, texelDistance + sdfBias);
        if (alpha < sdfDiscardThreshold) discard;
    }
    FragColor = vec4(textColor.rgb, textColor.a * alpha);
}
