// Rounded rectangles (with shadow, gradient, transform and backdrop blur),
// the backdrop copy, the single blurred-rectangle cache, and polygons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "input/state.h"
#include "renderer/geometry.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

constexpr float kTolerance = 1e-4f;

bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

bool Near(const Color& a, const Color& b) {
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

bool SameGradient(const RectGradient& a, const RectGradient& b) {
    return a.enabled == b.enabled && Near(a.topLeft, b.topLeft) && Near(a.topRight, b.topRight) &&
           Near(a.bottomLeft, b.bottomLeft) && Near(a.bottomRight, b.bottomRight);
}

bool SameTransform(const RectTransform& a, const RectTransform& b) {
    return Near(a.translateX, b.translateX) && Near(a.translateY, b.translateY) && Near(a.scaleX, b.scaleX) &&
           Near(a.scaleY, b.scaleY) && Near(a.rotation, b.rotation);
}

bool BlurCacheMatches(const RectFrame& bounds, const RectStyle& style) {
    return BlurCacheValid && CachedBackdropVersion == BackdropVersion && Near(CachedBlurX, bounds.x) &&
           Near(CachedBlurY, bounds.y) && Near(CachedBlurW, bounds.width) && Near(CachedBlurH, bounds.height) &&
           Near(CachedBlurColor, style.color) && Near(CachedBlurRounding, style.rounding) &&
           Near(CachedBlurAmount, style.blurAmount) && Near(CachedBlurShadowBlur, style.shadowBlur) &&
           Near(CachedBlurShadowOffsetX, style.shadowOffsetX) &&
           Near(CachedBlurShadowOffsetY, style.shadowOffsetY) && Near(CachedBlurShadowColor, style.shadowColor) &&
           SameTransform(CachedBlurTransform, style.transform) && SameGradient(CachedBlurGradient, style.gradient);
}

void SetColor(int location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

void DrawLive(float x, float y, float width, float height, const RectStyle& style, const RectFrame& bounds) {
    UseProgramIfNeeded(ShaderProgram);
    float inverse[4];
    InverseTransformMatrix(style.transform, inverse);
    glUniform2f(PosLoc, bounds.x, bounds.y);
    glUniform2f(SizeLoc, bounds.width, bounds.height);
    glUniform2f(BoxPosLoc, x, y);
    glUniform2f(BoxSizeLoc, width, height);
    glUniform2f(TranslateLoc, style.transform.translateX, style.transform.translateY);
    glUniformMatrix2fv(TransformInvLoc, 1, GL_FALSE, inverse);
    SetColor(ColorLoc, style.color);
    glUniform1f(RoundingLoc, style.rounding);
    glUniform1f(BlurAmountLoc, style.blurAmount);
    glUniform1f(ShadowBlurLoc, style.shadowBlur);
    glUniform2f(ShadowOffsetLoc, style.shadowOffsetX, style.shadowOffsetY);
    SetColor(ShadowColorLoc, style.shadowColor);
    glUniform1i(GradientEnabledLoc, style.gradient.enabled ? 1 : 0);
    SetColor(GradientTopLeftLoc, style.gradient.topLeft);
    SetColor(GradientTopRightLoc, style.gradient.topRight);
    SetColor(GradientBottomLeftLoc, style.gradient.bottomLeft);
    SetColor(GradientBottomRightLoc, style.gradient.bottomRight);
    if (style.blurAmount > 0.0f) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, BgTexture);
    }
    EnableStandardBlending();
    glBindVertexArray(VAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Copies what the live draw just put on screen, so later frames can replay
// it while nothing behind it changes.
void CaptureBlurredRect(const RectFrame& bounds, const RectStyle& style) {
    PixelRect px;
    if (!BlurCaptureRect(bounds, State.dpiScaleX, State.dpiScaleY, State.framebufferWidth, State.framebufferHeight,
                         px)) {
        return;
    }
    if (CachedBlurTexture == 0) glGenTextures(1, &CachedBlurTexture);
    glBindTexture(GL_TEXTURE_2D, CachedBlurTexture);
    SetLinearClampSampling();
    if (px.width != CachedBlurTextureW || px.height != CachedBlurTextureH) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        CachedBlurTextureW = px.width;
        CachedBlurTextureH = px.height;
        BlurCacheValid = false;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, px.left, px.glY, px.width, px.height);

    const float sx = std::max(1e-4f, State.dpiScaleX);
    const float sy = std::max(1e-4f, State.dpiScaleY);
    CachedBackdropVersion = BackdropVersion;
    CachedBlurX = static_cast<float>(px.left) / sx;
    CachedBlurY = static_cast<float>(px.top) / sy;
    CachedBlurW = static_cast<float>(px.width) / sx;
    CachedBlurH = static_cast<float>(px.height) / sy;
    CachedBlurTransform = style.transform;
    CachedBlurColor = style.color;
    CachedBlurGradient = style.gradient;
    CachedBlurShadowColor = style.shadowColor;
    CachedBlurRounding = style.rounding;
    CachedBlurAmount = style.blurAmount;
    CachedBlurShadowBlur = style.shadowBlur;
    CachedBlurShadowOffsetX = style.shadowOffsetX;
    CachedBlurShadowOffsetY = style.shadowOffsetY;
    BlurCacheValid = true;
}

void ReplayBlurredRect(float x, float y, float width, float height, const RectStyle& style) {
    UseProgramIfNeeded(CachedBlurProgram);
    float inverse[4];
    InverseTransformMatrix(style.transform, inverse);
    glUniform2f(CachedBlurPosLoc, CachedBlurX, CachedBlurY);
    glUniform2f(CachedBlurSizeLoc, CachedBlurW, CachedBlurH);
    glUniform2f(CachedBlurBoxPosLoc, x, y);
    glUniform2f(CachedBlurBoxSizeLoc, width, height);
    glUniform2f(CachedBlurTranslateLoc, style.transform.translateX, style.transform.translateY);
    glUniformMatrix2fv(CachedBlurTransformInvLoc, 1, GL_FALSE, inverse);
    glUniform1f(CachedBlurRoundingLoc, style.rounding);
    glUniform1f(CachedBlurShadowBlurLoc, style.shadowBlur);
    glUniform2f(CachedBlurShadowOffsetLoc, style.shadowOffsetX, style.shadowOffsetY);
    glUniform1f(CachedBlurShadowAlphaLoc, style.shadowColor.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, CachedBlurTexture);
    // The stored pixels already contain the blended result: copy, don't blend.
    glDisable(GL_BLEND);
    glBindVertexArray(VAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EnableStandardBlending();
}

void SetPolygonGradient(const Color& color, const RectGradient& gradient) {
    SetColor(PolygonColorLoc, color);
    glUniform1i(PolygonGradientEnabledLoc, gradient.enabled ? 1 : 0);
    SetColor(PolygonGradientTopLeftLoc, gradient.topLeft);
    SetColor(PolygonGradientTopRightLoc, gradient.topRight);
    SetColor(PolygonGradientBottomLeftLoc, gradient.bottomLeft);
    SetColor(PolygonGradientBottomRightLoc, gradient.bottomRight);
}

// Uploads into PolygonVBO (bound), growing it when the data does not fit.
void UploadPolygonData(const std::vector<float>& data) {
    const auto bytes = static_cast<std::int64_t>(data.size() * sizeof(float));
    if (bytes > PolygonVBOCapacity) {
        PolygonVBOCapacity = bytes;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

}  // namespace

namespace Renderer {

RectFrame MeasureRectBounds(float x, float y, float width, float height, const RectStyle& style) {
    const RectTransform& t = style.transform;
    const float cx = x + width * 0.5f + t.translateX;
    const float cy = y + height * 0.5f + t.translateY;
    const float theta = t.rotation * kDegreesToRadians;
    const float s = std::sin(theta), c = std::cos(theta);
    const float hw = t.scaleX * width * 0.5f;
    const float hh = t.scaleY * height * 0.5f;

    float minX = cx, maxX = cx, minY = cy, maxY = cy;
    for (float lx : {-hw, hw}) {
        for (float ly : {-hh, hh}) {
            const float px = cx + lx * c - ly * s;
            const float py = cy + lx * s + ly * c;
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
        }
    }

    const float ox = style.shadowOffsetX, oy = style.shadowOffsetY, margin = 2.0f * style.shadowBlur;
    const float left = std::min(minX, minX + ox) - margin;
    const float top = std::min(minY, minY + oy) - margin;
    const float right = std::max(maxX, maxX + ox) + margin;
    const float bottom = std::max(maxY, maxY + oy) + margin;
    return {left, top, right - left, bottom - top};
}

void DrawRect(float x, float y, float width, float height, const RectStyle& style) {
    const RectFrame bounds = MeasureRectBounds(x, y, width, height, style);
    if (!IsFiniteRect(bounds)) return;  // NaN or infinite geometry draws nothing
    // Inside an offscreen surface the blur is drawn live and never cached:
    // the cache holds window pixels.
    const bool cachedBlur = style.blurAmount > 0.0f && !ActiveCustomSurface;
    if (cachedBlur && BlurCacheMatches(bounds, style)) {
        ReplayBlurredRect(x, y, width, height, style);
        return;
    }
    DrawLive(x, y, width, height, style, bounds);
    if (cachedBlur) CaptureBlurredRect(bounds, style);
}

void DrawRect(float x, float y, float width, float height, const Color& color, float rounding, float blurAmount,
              float shadowBlur, float shadowOffsetX, float shadowOffsetY, const Color& shadowColor) {
    RectStyle style;
    style.color = color;
    style.rounding = rounding;
    style.blurAmount = blurAmount;
    style.shadowBlur = shadowBlur;
    style.shadowOffsetX = shadowOffsetX;
    style.shadowOffsetY = shadowOffsetY;
    style.shadowColor = shadowColor;
    DrawRect(x, y, width, height, style);
}

void CaptureBackdrop() {
    if (!BackdropCapturePending) return;
    const int fw = std::max(1, static_cast<int>(State.framebufferWidth));
    const int fh = std::max(1, static_cast<int>(State.framebufferHeight));
    glBindTexture(GL_TEXTURE_2D, BgTexture);
    if (fw != BgTextureW || fh != BgTextureH) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, fw, fh, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        BgTextureW = fw;
        BgTextureH = fh;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, fw, fh);
    BackdropCapturePending = false;
}

void DrawPolygon(const std::vector<Point2>& points, const Color& color, const RectGradient& gradient,
                 float strokeWidth, const Color& strokeColor) {
    if (points.size() < 3) return;
    // Reused between calls: a tick mark is drawn every frame.
    static std::vector<Point2> triangles;
    static std::vector<float> vertexData;
    TriangulatePolygon(points, triangles);
    if (triangles.empty()) return;
    PolygonVertexData(triangles, PolygonBounds(points), vertexData);

    UseProgramIfNeeded(PolygonProgram);
    EnableStandardBlending();
    SetPolygonGradient(color, gradient);
    glBindVertexArray(PolygonVAO);
    glBindBuffer(GL_ARRAY_BUFFER, PolygonVBO);
    UploadPolygonData(vertexData);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));

    if (strokeWidth > 0.0f && strokeColor.a > 0.0f) {
        vertexData.clear();
        for (const Point2& p : points) vertexData.insert(vertexData.end(), {p.x, p.y, 0.0f, 0.0f});
        SetColor(PolygonColorLoc, strokeColor);
        glUniform1i(PolygonGradientEnabledLoc, 0);
        UploadPolygonData(vertexData);
        glLineWidth(std::max(strokeWidth, 1.0f));
        glDrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(points.size()));
        glLineWidth(1.0f);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void DrawPolygon(const std::vector<Point2>& points, const Color& color, float strokeWidth, const Color& strokeColor) {
    DrawPolygon(points, color, RectGradient{}, strokeWidth, strokeColor);
}

}  // namespace Renderer
}  // namespace KAVRYN
