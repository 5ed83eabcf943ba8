// GL objects, uniform locations and small helpers shared by the renderer's
// translation units (shapes, cached surfaces, text). Everything here lives on
// the GL context's thread; nothing is locked.
//
// Every name is 0 (objects) or -1 (uniform locations) until Renderer::Init,
// and is reset to that value by Renderer::Shutdown so a second Init in the
// same process starts clean.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "style/types.h"

namespace KAVRYN {

// ---- programs ----
extern GLuint ShaderProgram;      // rounded rectangles
extern GLuint CachedBlurProgram;  // replays the cached blurred rectangle
extern GLuint CompositeProgram;   // textured quad (cached surfaces)
extern GLuint PolygonProgram;     // filled / outlined polygons
extern GLuint TextShaderProgram;  // glyph quads

// ---- vertex arrays and buffers ----
extern GLuint VAO, VBO;                    // unit quad, triangle strip
extern GLuint PolygonVAO, PolygonVBO;      // (x, y, u, v), grown on demand
extern GLuint TextVAO, TextVBO;            // glyph quads, 6 vertices of (x, y, u, v) each, grown on demand
extern GLuint CompositeVAO, CompositeVBO;  // quads of (x, y, u, v, texture unit), grown on demand
extern std::int64_t PolygonVBOCapacity;    // bytes
extern GLsizeiptr TextVBOCapacity;         // bytes

// ---- backdrop copy and blur cache textures ----
extern GLuint BgTexture;
extern int BgTextureW, BgTextureH;
extern GLuint CachedBlurTexture;
extern int CachedBlurTextureW, CachedBlurTextureH;

// Program last bound by a renderer function, so draws can skip glUseProgram.
// Anything that switches the render target sets it back to 0.
extern GLuint CurrentActiveProgram;

// The offscreen surface being painted, if any; the projection maps
// ActiveCustomSurfaceBounds onto it.
extern bool ActiveCustomSurface;
extern RectFrame ActiveCustomSurfaceBounds;
extern int ActiveCustomSurfaceWidth, ActiveCustomSurfaceHeight;

// ---- shape program uniforms ----
extern int ProjLoc, PosLoc, SizeLoc, ColorLoc, BoxPosLoc, BoxSizeLoc, TranslateLoc, TransformInvLoc, RoundingLoc,
    BlurAmountLoc, ShadowBlurLoc, ShadowOffsetLoc, ShadowColorLoc, GradientEnabledLoc, GradientTopLeftLoc,
    GradientTopRightLoc, GradientBottomLeftLoc, GradientBottomRightLoc, ResolutionLoc, Channel0Loc;

// ---- cached-blur program uniforms ----
extern int CachedBlurProjLoc, CachedBlurPosLoc, CachedBlurSizeLoc, CachedBlurTextureLoc, CachedBlurBoxPosLoc,
    CachedBlurBoxSizeLoc, CachedBlurTranslateLoc, CachedBlurTransformInvLoc, CachedBlurRoundingLoc,
    CachedBlurShadowBlurLoc, CachedBlurShadowOffsetLoc, CachedBlurShadowAlphaLoc;

// ---- composite program uniforms ----
extern int CompositeProjLoc;

// GL_MAX_TEXTURE_SIZE, read at Init: no surface is made larger.
extern int MaxTextureSize;

// ---- polygon program uniforms ----
extern int PolygonProjLoc, PolygonColorLoc, PolygonGradientEnabledLoc, PolygonGradientTopLeftLoc,
    PolygonGradientTopRightLoc, PolygonGradientBottomLeftLoc, PolygonGradientBottomRightLoc;

// ---- text program uniforms ----
extern int TextProjLoc, TextColorLoc, TextModeLoc, TextSdfEdgeLoc, TextSdfPixelRangeLoc, TextSdfSoftnessLoc,
    TextSdfBiasLoc, TextSdfMinWidthLoc, TextSdfDiscardThresholdLoc, TextSdfSmallTextBlendLoc;

// ---- backdrop copy state and the single blurred-rectangle cache ----
extern bool BackdropCapturePending;  // the next CaptureBackdrop refreshes BgTexture
extern int BackdropVersion;          // bumped whenever the backdrop may have changed
extern bool BlurCacheValid;
extern int CachedBackdropVersion;
extern float CachedBlurX, CachedBlurY, CachedBlurW, CachedBlurH;  // logical, snapped to device pixels
extern Color CachedBlurColor;
extern RectGradient CachedBlurGradient;
extern float CachedBlurRounding, CachedBlurAmount, CachedBlurShadowBlur, CachedBlurShadowOffsetX,
    CachedBlurShadowOffsetY;
extern Color CachedBlurShadowColor;
extern RectTransform CachedBlurTransform;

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

// Window frames normally repaint their damage in the window's back buffer
// while it is seen to keep the last frame, and move to a picture of their
// own when it does not. The first forces the move (tests of the picture
// path); the second tells where frames go.
void KeepWindowFramesInPicture();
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
