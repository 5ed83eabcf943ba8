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

// Two floats that differ by at most this much count as equal when deciding whether the blur cache
// still matches; for example, a rounding of 4.00005 matches a cached 4.0.
constexpr float kTolerance = 1e-4f;

bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

bool Near(const Color& a, const Color& b) {
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

// The enabled flag must match exactly, and the corner colours are compared even when the gradient
// is off.
bool SameGradient(const RectGradient& a, const RectGradient& b) {
    return a.enabled == b.enabled && Near(a.topLeft, b.topLeft) && Near(a.topRight, b.topRight) &&
           Near(a.bottomLeft, b.bottomLeft) && Near(a.bottomRight, b.bottomRight);
}

bool SameTransform(const RectTransform& a, const RectTransform& b) {
    return Near(a.translateX, b.translateX) && Near(a.translateY, b.translateY) && Near(a.scaleX, b.scaleX) &&
           Near(a.scaleY, b.scaleY) && Near(a.rotation, b.rotation);
}

// True only when the cache holds a capture, the backdrop version is unchanged since that capture,
// and the bounds and every style field are Near the stored ones. Any backdrop change therefore
// forces one live draw.
bool BlurCacheMatches(const RectFrame& bounds, const RectStyle& style) {
    const RendererState& c = Gl;
    return c.BlurCacheValid && c.CachedBackdropVersion == c.BackdropVersion && Near(c.CachedBlurX, bounds.x) &&
           Near(c.CachedBlurY, bounds.y) && Near(c.CachedBlurW, bounds.width) && Near(c.CachedBlurH, bounds.height) &&
           Near(c.CachedBlurColor, style.color) && Near(c.CachedBlurRounding, style.rounding) &&
           Near(c.CachedBlurAmount, style.blurAmount) && Near(c.CachedBlurShadowBlur, style.shadowBlur) &&
           Near(c.CachedBlurShadowOffsetX, style.shadowOffsetX) &&
           Near(c.CachedBlurShadowOffsetY, style.shadowOffsetY) && Near(c.CachedBlurShadowColor, style.shadowColor) &&
           SameTransform(c.CachedBlurTransform, style.transform) && SameGradient(c.CachedBlurGradient, style.gradient);
}

void SetColor(int location, const Color& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

// Only an axis-aligned box with one fill colour has a flat interior and a
// shadow whose reach is simple to bound.
bool HasFlatInterior(const RectStyle& style) {
    const RectTransform& t = style.transform;
    // These are exact comparisons, so a scale of 1.00001 already counts as transformed.
    // Translation and rounding are not checked here.
    return t.scaleX == 1.0f && t.scaleY == 1.0f && t.rotation == 0.0f && style.blurAmount <= 0.0f &&
           !style.gradient.enabled;
}

// A disjoint pair gives a zero size rather than a negative one. For example, {0,0,10,10} and
// {20,0,5,5} give left 20 and right 10, so the width is 0.
RectFrame Intersection(const RectFrame& a, const RectFrame& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// One quad of the shape program (set up by the caller) over `r`.
void DrawShapeQuad(const RectFrame& r) {
    // Ring pieces can come out empty or negative, for example when the interior reaches the
    // clipped extent; those pieces are skipped.
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    // Only the quad's position and size change. The box, colour and shadow uniforms that DrawLive
    // set stay in place, so every piece draws part of the same shape.
    glUniform2f(Gl.loc[Uniform::ShapePos], r.x, r.y);
    glUniform2f(Gl.loc[Uniform::ShapeSize], r.width, r.height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// On software GL every pixel the shape shader touches costs its whole
// evaluation. Where the box has a flat interior, the shader runs only over
// the ring around it, within the reach of the box and its shadow, and the
// interior is one colour (without blending when opaque: the same result).
// False when the box has no such interior; nothing is drawn then.
bool DrawFlatSplit(float x, float y, float width, float height, const RectStyle& style, const RectFrame& bounds) {
    if (!HasFlatInterior(style)) return false;
    const RectParts parts = SplitFlatRect(x, y, width, height, style, State.dpiScaleX, State.dpiScaleY);
    const RectFrame& in = parts.interior;
    // With no interior, the caller draws one quad over the whole bounds instead. The shape program
    // is still bound at this point.
    if (in.width <= 0.0f || in.height <= 0.0f) return false;
    const RectFrame out = Intersection(parts.extent, bounds);
    const float inRight = in.x + in.width, inBottom = in.y + in.height;
    const float outRight = out.x + out.width, outBottom = out.y + out.height;
    // These are the top and bottom strips across the full clipped width, then the left and right
    // strips between them. For example, out {0,0,100,60} and in {10,10,80,40} give four strips 10
    // px thick.
    DrawShapeQuad({out.x, out.y, out.width, in.y - out.y});
    DrawShapeQuad({out.x, inBottom, out.width, outBottom - inBottom});
    DrawShapeQuad({out.x, in.y, in.x - out.x, in.height});
    DrawShapeQuad({inRight, in.y, outRight - inRight, in.height});

    // Switching programs here means the next DrawLive rebinds the shape program through
    // UseProgramIfNeeded.
    UseProgramIfNeeded(Gl.FlatProgram);
    SetColor(Gl.loc[Uniform::FlatColor], style.color);
    glUniform2f(Gl.loc[Uniform::FlatPos], in.x, in.y);
    glUniform2f(Gl.loc[Uniform::FlatSize], in.width, in.height);
    // At alpha 1 the colour blends as src·1 + dst·0 = src and the alpha as 1 + dst·0 = 1, so
    // writing the colour directly gives the same pixels.
    const bool opaque = style.color.a >= 1.0f;
    if (opaque) glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (opaque) EnableStandardBlending();
    return true;
}

// The quad covers `bounds` (the box with its transform and shadow reach), while the box itself is
// passed separately as BoxPos and BoxSize.
void DrawLive(float x, float y, float width, float height, const RectStyle& style, const RectFrame& bounds) {
    UseProgramIfNeeded(Gl.ShaderProgram);
    float inverse[4];
    InverseTransformMatrix(style.transform, inverse);
    glUniform2f(Gl.loc[Uniform::ShapePos], bounds.x, bounds.y);
    glUniform2f(Gl.loc[Uniform::ShapeSize], bounds.width, bounds.height);
    glUniform2f(Gl.loc[Uniform::ShapeBoxPos], x, y);
    glUniform2f(Gl.loc[Uniform::ShapeBoxSize], width, height);
    glUniform2f(Gl.loc[Uniform::ShapeTranslate], style.transform.translateX, style.transform.translateY);
    // The inverse is passed as one 2x2 matrix, not transposed.
    glUniformMatrix2fv(Gl.loc[Uniform::ShapeTransformInv], 1, GL_FALSE, inverse);
    SetColor(Gl.loc[Uniform::ShapeColor], style.color);
    glUniform1f(Gl.loc[Uniform::ShapeRounding], style.rounding);
    glUniform1f(Gl.loc[Uniform::ShapeBlurAmount], style.blurAmount);
    glUniform1f(Gl.loc[Uniform::ShapeShadowBlur], style.shadowBlur);
    glUniform2f(Gl.loc[Uniform::ShapeShadowOffset], style.shadowOffsetX, style.shadowOffsetY);
    SetColor(Gl.loc[Uniform::ShapeShadowColor], style.shadowColor);
    glUniform1i(Gl.loc[Uniform::ShapeGradientEnabled], style.gradient.enabled ? 1 : 0);
    SetColor(Gl.loc[Uniform::ShapeGradientTopLeft], style.gradient.topLeft);
    SetColor(Gl.loc[Uniform::ShapeGradientTopRight], style.gradient.topRight);
    SetColor(Gl.loc[Uniform::ShapeGradientBottomLeft], style.gradient.bottomLeft);
    SetColor(Gl.loc[Uniform::ShapeGradientBottomRight], style.gradient.bottomRight);
    // The backdrop copy that CaptureBackdrop made is bound only when this rectangle blurs.
    if (style.blurAmount > 0.0f) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Gl.BgTexture);
    }
    // Blending is set again before every shape draw, because the replay and flat-interior paths
    // turn it off for a moment.
    EnableStandardBlending();
    glBindVertexArray(Gl.VAO);
    if (!DrawFlatSplit(x, y, width, height, style, bounds)) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Copies what the live draw just put on screen, so later frames can replay
// it while nothing behind it changes.
void CaptureBlurredRect(const RectFrame& bounds, const RectStyle& style) {
    // When no capture rectangle can be derived, the cache is left as it was, so the next matching
    // draw goes live again.
    PixelRect px;
    if (!BlurCaptureRect(bounds, State.dpiScaleX, State.dpiScaleY, State.framebufferWidth, State.framebufferHeight,
                         px)) {
        return;
    }
    // The texture is made on the first capture and reused; its storage is reallocated only when
    // the captured size changes.
    if (Gl.CachedBlurTexture == 0) glGenTextures(1, &Gl.CachedBlurTexture);
    glBindTexture(GL_TEXTURE_2D, Gl.CachedBlurTexture);
    SetLinearClampSampling();
    if (px.width != Gl.CachedBlurTextureW || px.height != Gl.CachedBlurTextureH) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        Gl.CachedBlurTextureW = px.width;
        Gl.CachedBlurTextureH = px.height;
        Gl.BlurCacheValid = false;
    }
    // The copy reads from the read framebuffer, which here is the window, since cached blur is off
    // inside surfaces. It starts at px.glY, the row in GL's bottom-up order.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, px.left, px.glY, px.width, px.height);

    // Clamping keeps a zero scale from dividing by zero. With a scale of 2, px.left 101 is stored
    // as a logical x of 50.5.
    const float sx = std::max(1e-4f, State.dpiScaleX);
    const float sy = std::max(1e-4f, State.dpiScaleY);
    // Every field that BlurCacheMatches compares is recorded here, together with the backdrop
    // version the copy was taken against.
    Gl.CachedBackdropVersion = Gl.BackdropVersion;
    Gl.CachedBlurX = static_cast<float>(px.left) / sx;
    Gl.CachedBlurY = static_cast<float>(px.top) / sy;
    Gl.CachedBlurW = static_cast<float>(px.width) / sx;
    Gl.CachedBlurH = static_cast<float>(px.height) / sy;
    Gl.CachedBlurTransform = style.transform;
    Gl.CachedBlurColor = style.color;
    Gl.CachedBlurGradient = style.gradient;
    Gl.CachedBlurShadowColor = style.shadowColor;
    Gl.CachedBlurRounding = style.rounding;
    Gl.CachedBlurAmount = style.blurAmount;
    Gl.CachedBlurShadowBlur = style.shadowBlur;
    Gl.CachedBlurShadowOffsetX = style.shadowOffsetX;
    Gl.CachedBlurShadowOffsetY = style.shadowOffsetY;
    Gl.BlurCacheValid = true;
}

// Draws a quad over the stored capture rectangle, textured with the copied pixels. The fill colour
// and gradient are not passed, since they are already in the copy; of the shadow colour only its
// alpha goes to the shader.
void ReplayBlurredRect(float x, float y, float width, float height, const RectStyle& style) {
    UseProgramIfNeeded(Gl.CachedBlurProgram);
    float inverse[4];
    InverseTransformMatrix(style.transform, inverse);
    glUniform2f(Gl.loc[Uniform::BlurPos], Gl.CachedBlurX, Gl.CachedBlurY);
    glUniform2f(Gl.loc[Uniform::BlurSize], Gl.CachedBlurW, Gl.CachedBlurH);
    glUniform2f(Gl.loc[Uniform::BlurBoxPos], x, y);
    glUniform2f(Gl.loc[Uniform::BlurBoxSize], width, height);
    glUniform2f(Gl.loc[Uniform::BlurTranslate], style.transform.translateX, style.transform.translateY);
    glUniformMatrix2fv(Gl.loc[Uniform::BlurTransformInv], 1, GL_FALSE, inverse);
    glUniform1f(Gl.loc[Uniform::BlurRounding], style.rounding);
    glUniform1f(Gl.loc[Uniform::BlurShadowBlur], style.shadowBlur);
    glUniform2f(Gl.loc[Uniform::BlurShadowOffset], style.shadowOffsetX, style.shadowOffsetY);
    glUniform1f(Gl.loc[Uniform::BlurShadowAlpha], style.shadowColor.a);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Gl.CachedBlurTexture);
    // The stored pixels already contain the blended result: copy, don't blend.
    glDisable(GL_BLEND);
    glBindVertexArray(Gl.VAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EnableStandardBlending();
}

// The gradient corners are uploaded even when the gradient is disabled.
void SetPolygonGradient(const Color& color, const RectGradient& gradient) {
    SetColor(Gl.loc[Uniform::PolygonColor], color);
    glUniform1i(Gl.loc[Uniform::PolygonGradientEnabled], gradient.enabled ? 1 : 0);
    SetColor(Gl.loc[Uniform::PolygonGradientTopLeft], gradient.topLeft);
    SetColor(Gl.loc[Uniform::PolygonGradientTopRight], gradient.topRight);
    SetColor(Gl.loc[Uniform::PolygonGradientBottomLeft], gradient.bottomLeft);
    SetColor(Gl.loc[Uniform::PolygonGradientBottomRight], gradient.bottomRight);
}

// Uploads into Gl.PolygonVBO (bound), growing it when the data does not fit.
void UploadPolygonData(const std::vector<float>& data) {
    // The capacity is counted in bytes and only ever grows. For example, a 300-float upload makes
    // 1200 bytes, and a later 100-float upload rewrites the first 400 of them without
    // reallocating.
    const auto bytes = static_cast<std::int64_t>(data.size() * sizeof(float));
    if (bytes > Gl.PolygonVBOCapacity) {
        Gl.PolygonVBOCapacity = bytes;
        // Reallocating with null data discards the old contents, which is harmless because the
        // whole of `data` is written next.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

}  // namespace

namespace Renderer {

// Scales the box about its centre, rotates it by `rotation` degrees, moves it by the translation,
// and takes the extremes of the four corners. The shadow is added after that.
RectFrame MeasureRectBounds(float x, float y, float width, float height, const RectStyle& style) {
    const RectTransform& t = style.transform;
    const float cx = x + width * 0.5f + t.translateX;
    const float cy = y + height * 0.5f + t.translateY;
    const float theta = t.rotation * kDegreesToRadians;
    const float s = std::sin(theta), c = std::cos(theta);
    const float hw = t.scaleX * width * 0.5f;
    const float hh = t.scaleY * height * 0.5f;

    // Starting from the centre is enough, because each corner then widens the range.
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

    // The margin is twice the shadow blur, and the offset widens only the side it points to. For
    // example, box {0,0,100,50} with offset (0,4) and blur 5 gives {-10,-10,120,74}.
    const float ox = style.shadowOffsetX, oy = style.shadowOffsetY, margin = 2.0f * style.shadowBlur;
    const float left = std::min(minX, minX + ox) - margin;
    const float top = std::min(minY, minY + oy) - margin;
    const float right = std::max(maxX, maxX + ox) + margin;
    const float bottom = std::max(maxY, maxY + oy) + margin;
    return {left, top, right - left, bottom - top};
}

// Measures the full reach first, so that geometry that is not finite is rejected before any GL
// call and the same bounds serve as both the live quad and the key for the blur cache.
void DrawRect(float x, float y, float width, float height, const RectStyle& style) {
    const RectFrame bounds = MeasureRectBounds(x, y, width, height, style);
    if (!IsFiniteRect(bounds)) return;  // NaN or infinite geometry draws nothing
    // Inside an offscreen surface the blur is drawn live and never cached:
    // the cache holds window pixels.
    const bool cachedBlur = style.blurAmount > 0.0f && !Gl.ActiveCustomSurface;
    // There is only one cache entry, so two blurred rectangles drawn in turn keep replacing each
    // other and are both drawn live every time.
    if (cachedBlur && BlurCacheMatches(bounds, style)) {
        ReplayBlurredRect(x, y, width, height, style);
        return;
    }
    DrawLive(x, y, width, height, style, bounds);
    // The capture happens after the live draw, so the copy holds the blended result.
    if (cachedBlur) CaptureBlurredRect(bounds, style);
}

void DrawRect(float x, float y, float width, float height, const Color& color, float rounding, float blurAmount,
              float shadowBlur, float shadowOffsetX, float shadowOffsetY, const Color& shadowColor) {
    // Every other field, including the transform and gradient, keeps RectStyle's defaults.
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
    // This runs only while BackdropCapturePending is set and then clears the flag, so later calls
    // do nothing until something sets it again.
    if (!Gl.BackdropCapturePending) return;
    // At least one texel is kept, so a zero-sized framebuffer still gets valid storage.
    const int fw = std::max(1, static_cast<int>(State.framebufferWidth));
    const int fh = std::max(1, static_cast<int>(State.framebufferHeight));
    glBindTexture(GL_TEXTURE_2D, Gl.BgTexture);
    if (fw != Gl.BgTextureW || fh != Gl.BgTextureH) {
        // The copy keeps RGB only; it has no alpha channel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, fw, fh, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        Gl.BgTextureW = fw;
        Gl.BgTextureH = fh;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, fw, fh);
    Gl.BackdropCapturePending = false;
}

void DrawPolygon(const std::vector<Point2>& points, const Color& color, const RectGradient& gradient,
                 float strokeWidth, const Color& strokeColor) {
    // Fewer than three points enclose no area, so neither the fill nor the stroke is drawn.
    if (points.size() < 3) return;
    // Reused between calls: a tick mark is drawn every frame.
    static std::vector<Point2> triangles;
    static std::vector<float> vertexData;
    // When triangulation yields nothing, the stroke is skipped too.
    TriangulatePolygon(points, triangles);
    if (triangles.empty()) return;
    PolygonVertexData(triangles, PolygonBounds(points), vertexData);

    UseProgramIfNeeded(Gl.PolygonProgram);
    EnableStandardBlending();
    SetPolygonGradient(color, gradient);
    glBindVertexArray(Gl.PolygonVAO);
    glBindBuffer(GL_ARRAY_BUFFER, Gl.PolygonVBO);
    UploadPolygonData(vertexData);
    // `triangles` lists three points per triangle, so its size is the vertex count.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));

    // The outline is drawn only when it has a positive width and a visible colour.
    if (strokeWidth > 0.0f && strokeColor.a > 0.0f) {
        vertexData.clear();
        // Only positions matter for the outline; u and v are zero and the gradient is switched off
        // for it.
        for (const Point2& p : points) vertexData.insert(vertexData.end(), {p.x, p.y, 0.0f, 0.0f});
        SetColor(Gl.loc[Uniform::PolygonColor], strokeColor);
        glUniform1i(Gl.loc[Uniform::PolygonGradientEnabled], 0);
        UploadPolygonData(vertexData);
        // The width is raised to at least 1 and reset to 1 afterwards, so later line draws are not
        // affected.
        glLineWidth(std::max(strokeWidth, 1.0f));
        glDrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(points.size()));
        glLineWidth(1.0f);
    }
    // Unbinding the buffer and vertex array keeps later code from writing into the polygon buffer
    // by accident.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Draws with a default-constructed gradient.
void DrawPolygon(const std::vector<Point2>& points, const Color& color, float strokeWidth, const Color& strokeColor) {
    DrawPolygon(points, color, RectGradient{}, strokeWidth, strokeColor);
}

}  // namespace Renderer
}  // namespace KAVRYN
