// Text drawing: one textured quad per glyph, positioned in logical pixels,
// drawn in one call per run of glyphs that share a texture.
#include <cmath>
#include <vector>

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
    glUniform1f(Gl.loc[Uniform::TextSdfSoftness], params.softness);
    glUniform1f(Gl.loc[Uniform::TextSdfBias], params.bias);
    glUniform1f(Gl.loc[Uniform::TextSdfMinWidth], params.minWidth);
    glUniform1f(Gl.loc[Uniform::TextSdfDiscardThreshold], params.discardThreshold);
    glUniform1f(Gl.loc[Uniform::TextSdfSmallTextBlend], params.smallTextBlend);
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
                      float pivotY, bool hasPivot, const TextFont& font) {
    Rotation r;
    r.active = true;
    if (hasPivot) {
        r.pivotX = pivotX;
        r.pivotY = pivotY;
    } else {
        const float pixelSize = TextBaseSize * scale;
        const RectFrame b = Renderer::MeasureTextBounds(text, scale, font);
        r.pivotX = x + b.x + std::fmax(pixelSize, b.width) / 2.0f;
        r.pivotY = y + b.y + std::fmax(32.0f * scale, b.height) / 2.0f;
    }
    const float theta = rotation * DegreesToRadians;
    r.cosine = std::cos(theta);
    r.sine = std::sin(theta);
    return r;
}

// Glyph quads of one string collected for one draw call. A batch holds
// glyphs of one atlas page (or one own texture) in one shading mode; it is
// drawn when the next glyph needs another texture or mode, before a glyph is
// created (creating one may touch the page the batch samples), and at the end
// of the string.
class GlyphBatch {
public:
    void begin() {
        vertices_.clear();
        texture_ = 0;
        mode_ = TextModeUnknown;
    }

    // Draws what is collected when `c` cannot join it, then selects c's
    // texture and mode.
    void select(const Character& c) {
        const int mode = c.sdf ? 1 : 0;
        if (c.texture == texture_ && mode == mode_) return;
        flush();
        if (mode != mode_) glUniform1i(Gl.loc[Uniform::TextMode], mode);
        texture_ = c.texture;
        mode_ = mode;
    }

    void add(const Character& c, float penX, float baselineY, float k, const Rotation& rotation) {
        const float left = penX + c.bearingX * k;
        const float top = baselineY + c.bearingY * k;
        const float right = left + c.bitmapWidth * k;
        const float bottom = top + c.bitmapHeight * k;
        float quad[6][4] = {
            {left, bottom, c.u0, c.v1}, {left, top, c.u0, c.v0},  {right, top, c.u1, c.v0},
            {left, bottom, c.u0, c.v1}, {right, top, c.u1, c.v0}, {right, bottom, c.u1, c.v1},
        };
        if (rotation.active) {
            for (auto& vertex : quad) rotation.apply(vertex[0], vertex[1]);
        }
        vertices_.insert(vertices_.end(), &quad[0][0], &quad[0][0] + 24);
    }

    // Glyph creation unbinds GL_TEXTURE_2D: the next glyph binds again.
    void forgetBoundTexture() { texture_ = 0; }

    void flush() {
        if (vertices_.empty()) return;
        glBindVertexArray(Gl.TextVAO);
        glBindBuffer(GL_ARRAY_BUFFER, Gl.TextVBO);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(float));
        if (bytes > Gl.TextVBOCapacity) {
            glBufferData(GL_ARRAY_BUFFER, bytes, vertices_.data(), GL_DYNAMIC_DRAW);
            Gl.TextVBOCapacity = bytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 4));
        vertices_.clear();
    }

private:
    std::vector<float> vertices_;  // kept between strings to reuse its storage
    GLuint texture_ = 0;
    int mode_ = TextModeUnknown;
};

GlyphBatch Glyphs;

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
                 float pivotX, float pivotY, bool hasPivot, const TextFont& font) {
    if (text.empty()) return;
    if (font.family != DefaultFontFamily) SyncTextFonts();
    const float pixelSize = TextBaseSize * scale;

    Rotation turn;
    if (std::fabs(rotation) <= RotationEpsilon) {
        // Unrotated text snaps to whole pixels so glyph edges stay crisp.
        x = std::roundf(x);
        y = std::roundf(y);
    } else {
        turn = MakeRotation(text, x, y, scale, rotation, pivotX, pivotY, hasPivot, font);
    }

    UseProgramIfNeeded(Gl.TextShaderProgram);
    glUniform4f(Gl.loc[Uniform::TextColor], color.r, color.g, color.b, color.a);
    UploadSdfParams(pixelSize);

    glActiveTexture(GL_TEXTURE0);
    EnableStandardBlending();

    Glyphs.begin();
    float penX = x;
    std::size_t index = 0;
    unsigned int codepoint = 0;
    while (index < text.size()) {
        if (!NextUtf8Codepoint(text, index, codepoint)) continue;
        if (codepoint == ' ') {
            penX += SpaceAdvanceFactor * pixelSize;
            continue;
        }
        const auto cached = Characters.find(GlyphKey(codepoint, font));
        const Character* glyph = cached != Characters.end() ? &cached->second : nullptr;
        if (!glyph) {
            Glyphs.flush();
            glyph = EnsureGlyph(codepoint, font);
            if (!glyph) continue;
            Glyphs.forgetBoundTexture();
        }
        const Character& c = *glyph;
        Glyphs.select(c);
        const float k = GlyphPixelScale(c, pixelSize);
        Glyphs.add(c, penX, y, k, turn);
        penX += c.advance * k;
    }
    Glyphs.flush();
}

}  // namespace Renderer
}  // namespace KAVRYN
