// Text drawing: one textured quad per glyph, positioned in logical pixels.
#include <cmath>

#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"
#include "renderer/utf8.h"

namespace KAVRYN {

namespace {

constexpr float RotationEpsilon = 0.001f;
constexpr float DegreesToRadians = 0.017453292f;
constexpr int TextModeUnknown = -1;

SdfTextParams Lerp(const SdfTextParams& a, const SdfTextParams& b, float t) {
    return {a.softness + (b.softness - a.softness) * t, a.bias + (b.bias - a.bias) * t,
            a.minWidth + (b.minWidth - a.minWidth) * t,
            a.discardThreshold + (b.discardThreshold - a.discardThreshold) * t,
            a.smallTextBlend + (b.smallTextBlend - a.smallTextBlend) * t};
}

void UploadSdfParams(float pixelSize) {
    const SdfTextParams params = SdfParamsForPixelSize(pixelSize);
    glUniform1f(TextSdfSoftnessLoc, params.softness);
    glUniform1f(TextSdfBiasLoc, params.bias);
    glUniform1f(TextSdfMinWidthLoc, params.minWidth);
    glUniform1f(TextSdfDiscardThresholdLoc, params.discardThreshold);
    glUniform1f(TextSdfSmallTextBlendLoc, params.smallTextBlend);
}

struct Rotation {
    bool active = false;
    float pivotX = 0, pivotY = 0, cosine = 1, sine = 0;

    void apply(float& x, float& y) const {
        const float dx = x - pivotX;
        const float dy = y - pivotY;
        x = pivotX + dx * cosine - dy * sine;
        y = pivotY + dx * sine + dy * cosine;
    }
};

// Default pivot: the centre of the ink box, with at least one em across and
// a line's height down so short or empty strings still turn about a sensible point.
Rotation MakeRotation(const std::string& text, float x, float y, float scale, float rotation, float pivotX,
                      float pivotY, bool hasPivot) {
    Rotation r;
    r.active = true;
    if (hasPivot) {
        r.pivotX = pivotX;
        r.pivotY = pivotY;
    } else {
        const float pixelSize = TextBaseSize * scale;
        const RectFrame b = Renderer::MeasureTextBounds(text, scale);
        r.pivotX = x + b.x + std::fmax(pixelSize, b.width) / 2.0f;
        r.pivotY = y + b.y + std::fmax(32.0f * scale, b.height) / 2.0f;
    }
    const float theta = rotation * DegreesToRadians;
    r.cosine = std::cos(theta);
    r.sine = std::sin(theta);
    return r;
}

void DrawGlyphQuad(const Character& c, float penX, float baselineY, float k, const Rotation& rotation) {
    const float left = penX + c.bearingX * k;
    const float top = baselineY + c.bearingY * k;
    const float right = left + c.bitmapWidth * k;
    const float bottom = top + c.bitmapHeight * k;
    float vertices[6][4] = {
        {left, bottom, c.u0, c.v1}, {left, top, c.u0, c.v0},  {right, top, c.u1, c.v0},
        {left, bottom, c.u0, c.v1}, {right, top, c.u1, c.v0}, {right, bottom, c.u1, c.v1},
    };
    if (rotation.active) {
        for (auto& vertex : vertices) rotation.apply(vertex[0], vertex[1]);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace

SdfTextParams SdfParamsForPixelSize(float pixelSize) {
    constexpr SdfTextParams Large{1.0f, 0.0f, 0.35f, 0.005f, 0.0f};
    constexpr SdfTextParams Small{1.25f, 0.015f, 0.55f, 0.001f, 1.0f};
    if (pixelSize <= 16.0f) return Small;
    if (pixelSize >= 64.0f) return Large;
    return Lerp(Large, Small, (64.0f - pixelSize) / 48.0f);
}

void ShutdownText() {
    for (auto& entry : Characters) {
        const Character& c = entry.second;
        if (c.texture != 0 && !c.inAtlas) glDeleteTextures(1, &c.texture);
    }
    Characters.clear();
    ReleaseGlyphAtlas();
    ClearTextMeasureCaches();
    FontSources.clear();
    FontSources.shrink_to_fit();
}

namespace Renderer {

void DrawTextStr(const std::string& text, float x, float y, const Color& color, float scale, float rotation,
                 float pivotX, float pivotY, bool hasPivot) {
    if (text.empty()) return;
    const float pixelSize = TextBaseSize * scale;

    Rotation turn;
    if (std::fabs(rotation) <= RotationEpsilon) {
        // Unrotated text snaps to whole pixels so glyph edges stay crisp.
        x = std::roundf(x);
        y = std::roundf(y);
    } else {
        turn = MakeRotation(text, x, y, scale, rotation, pivotX, pivotY, hasPivot);
    }

    UseProgramIfNeeded(TextShaderProgram);
    glUniform4f(TextColorLoc, color.r, color.g, color.b, color.a);
    UploadSdfParams(pixelSize);

    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(TextVAO);
    glBindBuffer(GL_ARRAY_BUFFER, TextVBO);
    EnableStandardBlending();

    int currentMode = TextModeUnknown;
    GLuint boundTexture = 0;
    float penX = x;
    std::size_t index = 0;
    unsigned int codepoint = 0;
    while (index < text.size()) {
        if (!NextUtf8Codepoint(text, index, codepoint)) continue;
        if (codepoint == ' ') {
            penX += SpaceAdvanceFactor * pixelSize;
            continue;
        }
        // Creating a glyph unbinds GL_TEXTURE_2D, and the new glyph may sit on
        // the atlas page that was bound before.
        const std::size_t glyphsBefore = Characters.size();
        if (!EnsureCharacterLoaded(codepoint)) continue;
        if (Characters.size() != glyphsBefore) boundTexture = 0;

        const Character& c = Characters.at(codepoint);
        const int mode = c.sdf ? 1 : 0;
        if (mode != currentMode) {
            glUniform1i(TextModeLoc, mode);
            currentMode = mode;
        }
        if (c.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, c.texture);
            boundTexture = c.texture;
        }
        const float k = GlyphPixelScale(c, pixelSize);
        DrawGlyphQuad(c, penX, y, k, turn);
        penX += c.advance * k;
    }
}

}  // namespace Renderer
}  // namespace KAVRYN
