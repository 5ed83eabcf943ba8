// GL objects, uniform locations and small helpers shared by the renderer's
// translation units (shapes, cached surfaces, text). Everything here lives on
// the GL context's thread; nothing is locked.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "style/types.h"

namespace KAVRYN {

// Every uniform location the renderer's own programs use, one slot each in
// RendererState::loc. The name table in renderer.cpp follows this order.
namespace Uniform {
enum Id : int {
    ShapeProjection,
    ShapePos,
    ShapeSize,
    ShapeColor,
    ShapeBoxPos,
    ShapeBoxSize,
    ShapeTranslate,
    ShapeTransformInv,
    ShapeRounding,
    ShapeBlurAmount,
    ShapeShadowBlur,
    ShapeShadowOffset,
    ShapeShadowColor,
    ShapeGradientEnabled,
    ShapeGradientTopLeft,
    ShapeGradientTopRight,
    ShapeGradientBottomLeft,
    ShapeGradientBottomRight,
    ShapeResolution,
    ShapeBackdrop,
    BlurProjection,
    BlurPos,
    BlurSize,
    BlurTexture,
    BlurBoxPos,
    BlurBoxSize,
    BlurTranslate,
    BlurTransformInv,
    BlurRounding,
    BlurShadowBlur,
    BlurShadowOffset,
    BlurShadowAlpha,
    CompositeProjection,
    CompositeTexture,
    PolygonProjection,
    PolygonColor,
    PolygonGradientEnabled,
    PolygonGradientTopLeft,
    PolygonGradientTopRight,
    PolygonGradientBottomLeft,
    PolygonGradientBottomRight,
    TextProjection,
    TextAtlas,
    TextColor,
    TextMode,
    TextSdfEdge,
    TextSdfPixelRange,
    TextSdfSoftness,
    TextSdfBias,
    TextSdfMinWidth,
    TextSdfDiscardThreshold,
    TextSdfSmallTextBlend,
    FlatProjection,
    FlatPos,
    FlatSize,
    FlatColor,
    Count
};
}  // namespace Uniform

// The renderer's GL objects and the state its draws share. Init fills it;
// Shutdown frees the objects and assigns a fresh RendererState, so a second
// Init in the same process never trusts a stale name, location or size.
struct RendererState {
    // ---- programs ----
    GLuint ShaderProgram = 0;      // rounded rectangles
    GLuint CachedBlurProgram = 0;  // replays the cached blurred rectangle
    GLuint CompositeProgram = 0;   // textured quad (cached surfaces)
    GLuint PolygonProgram = 0;     // filled / outlined polygons
    GLuint TextShaderProgram = 0;  // glyph quads
    GLuint FlatProgram = 0;        // one colour over a quad (plain interiors)

    // -1 until looked up; indexed by Uniform::Id.
    int loc[Uniform::Count];

    // ---- vertex arrays and buffers ----
    GLuint VAO = 0, VBO = 0;                    // unit quad, triangle strip
    GLuint PolygonVAO = 0, PolygonVBO = 0;      // (x, y, u, v), grown on demand
    GLuint TextVAO = 0, TextVBO = 0;            // glyph quads, 6 vertices of (x, y, u, v) each, grown on demand
    GLuint CompositeVAO = 0, CompositeVBO = 0;  // quads of (x, y, u, v, texture unit), grown on demand
    std::int64_t PolygonVBOCapacity = 0;        // bytes
    GLsizeiptr TextVBOCapacity = 0;             // bytes

    // GL_MAX_TEXTURE_SIZE, read at Init: no surface is made larger.
    int MaxTextureSize = 0;

    // ---- backdrop copy and blur cache textures ----
    GLuint BgTexture = 0;
    int BgTextureW = 0, BgTextureH = 0;
    GLuint CachedBlurTexture = 0;
    int CachedBlurTextureW = 0, CachedBlurTextureH = 0;

    // Program last bound by a renderer function, so draws can skip
    // glUseProgram. Anything that switches the render target sets it back to 0.
    GLuint CurrentActiveProgram = 0;

    // The offscreen surface being painted, if any; the projection maps
    // ActiveCustomSurfaceBounds onto it.
    bool ActiveCustomSurface = false;
    RectFrame ActiveCustomSurfaceBounds;
    int ActiveCustomSurfaceWidth = 0, ActiveCustomSurfaceHeight = 0;

    // ---- backdrop copy state and the single blurred-rectangle cache ----
    bool BackdropCapturePending = true;  // the next CaptureBackdrop refreshes BgTexture
    int BackdropVersion = 1;             // bumped whenever the backdrop may have changed
    bool BlurCacheValid = false;
    int CachedBackdropVersion = 0;
    float CachedBlurX = 0, CachedBlurY = 0, CachedBlurW = 0, CachedBlurH = 0;  // logical, snapped to device pixels
    Color CachedBlurColor{0, 0, 0, 0};
    RectGradient CachedBlurGradient;
    float CachedBlurRounding = 0, CachedBlurAmount = 0, CachedBlurShadowBlur = 0, CachedBlurShadowOffsetX = 0,
          CachedBlurShadowOffsetY = 0;
    Color CachedBlurShadowColor{0, 0, 0, 0};
    RectTransform CachedBlurTransform;

    RendererState() {
        for (int& location : loc) location = -1;
    }
};
extern RendererState Gl;

// ---- cached surfaces, keyed by node id ----
// A place in a shared page texture (surface_pages.cpp), in texels.
struct SurfaceSlot {
    int page = -1;  // -1: none
    int shelf = -1;
    int x = 0, y = 0, width = 0, height = 0;
};
// Surfaces with both sides up to this many texels share pages.
constexpr int kMaxSlotSide = 512;
// Finds room for width x height texels; false when the surface is too big
// for a page or no page can be made.
bool AllocateSurfaceSlot(int width, int height, SurfaceSlot& slot);
void FreeSurfaceSlot(const SurfaceSlot& slot);
void SurfacePageOf(const SurfaceSlot& slot, GLuint& texture, GLuint& fbo, int& size);
std::size_t SurfacePageCount();
void ReleaseSurfacePages();

struct CachedSurface {
    GLuint texture = 0;  // its own texture, or its page's
    GLuint fbo = 0;      // its own framebuffer, or its page's
    SurfaceSlot slot;    // where in the page; page -1 for an own texture
    int textureSize[2] = {0, 0};  // of the whole texture
    int pixelWidth = 0;  // texels the surface covers
    int pixelHeight = 0;
    RectFrame bounds;    // logical rectangle the texture shows: the visible part of nodeBounds
    RectFrame nodeBounds;
    bool valid = false;  // the texture holds finished content
    bool stale = false;  // marked for repainting: counts as changed at its next draw
};
extern std::unordered_map<std::string, CachedSurface> CachedSurfaces;

// Frees the surface's GL objects and forgets them.
void DeleteSurface(CachedSurface& surface);

// Sets the scissor for the current target: the damaged region while a
// window frame repaints part of the window, the surface's own texels inside
// a surface (pages hold others). Every change of target calls it through
// BeginFrame.
void ApplyTargetClip();

// Frees the window picture.
void ReleaseWindowPicture();

// Whether window frames go to the renderer's own picture (the back buffer's
// age is unknown) rather than straight into the window.
bool WindowFramesInPicture();

// Compiles both stages and links them. Debug builds print compile and link
// logs; release builds query nothing.
GLuint CreateProgram(const char* vertexShaderSource, const char* fragmentShaderSource);

// Binds `program` unless it is CurrentActiveProgram, and records it.
void UseProgramIfNeeded(GLuint program);

// Sampling of every texture the renderer makes, set on the bound texture:
// linear filtering (`minFilter` for minification) and edges clamped, so
// nothing bleeds in from the opposite side of a glyph, surface or backdrop.
void SetLinearClampSampling(GLint minFilter = GL_LINEAR);

// The renderer's one blend mode; call it instead of glBlendFunc. Colour is
// blended by source alpha; the alpha channel accumulates coverage
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), so an offscreen surface that starts
// transparent ends up premultiplied and composites exactly like a live draw.
void EnableStandardBlending();

// Column-major orthographic projection of CurrentProjectionBounds (the
// window, or the cached surface being painted), ready for glUniformMatrix4fv.
void CurrentProjectionMatrix(float out[16]);

}  // namespace KAVRYN
