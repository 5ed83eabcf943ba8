// Repaint scheduling, layer invalidation, the start-of-frame clear and the
// per-node offscreen surfaces that let an unchanged node cost one quad.
#include <algorithm>
#include <cmath>

#include "input/state.h"
#include "renderer/geometry.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"

namespace KAVRYN {
namespace {

// Framebuffer of the surface being painted; 0 while drawing to the window.
GLuint ActiveSurfaceFbo = 0;

void BindWindowFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(1, static_cast<int>(State.framebufferWidth)),
               std::max(1, static_cast<int>(State.framebufferHeight)));
}

void InvalidateBackdrop() {
    BackdropVersion += 1;
    BlurCacheValid = false;
    BackdropCapturePending = true;
}

void CreateSurfaceTexture(GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SetLinearClampSampling();
}

// Makes sure the surface has storage of the wanted pixel size and a
// framebuffer around it; new storage invalidates the content. Leaves
// `targetFbo` bound: the framebuffer the surface is composited into (0 for
// the window, the enclosing surface's when surfaces are nested).
// A surface that already has both at the right size needs no GL call at all:
// on software GL every texture or framebuffer switch costs tens of
// microseconds, and this runs for every cached node in every frame.
void PrepareSurface(CachedSurface& surface, int pixelWidth, int pixelHeight, GLuint targetFbo) {
    const bool ready = surface.texture != 0 && surface.fbo != 0 && pixelWidth == surface.pixelWidth &&
                       pixelHeight == surface.pixelHeight;
    if (ready) return;
    if (surface.texture == 0) {
        CreateSurfaceTexture(surface.texture);
    } else {
        glBindTexture(GL_TEXTURE_2D, surface.texture);
    }
    if (pixelWidth != surface.pixelWidth || pixelHeight != surface.pixelHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixelWidth, pixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        surface.valid = false;
        surface.pixelWidth = pixelWidth;
        surface.pixelHeight = pixelHeight;
    }
    if (surface.fbo == 0) glGenFramebuffers(1, &surface.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glBindTexture(GL_TEXTURE_2D, 0);
}

struct SurfaceTarget {
    bool active;
    RectFrame bounds;
    int width, height;
    GLuint fbo;
};

SurfaceTarget CurrentTarget() {
    return {ActiveCustomSurface, ActiveCustomSurfaceBounds, ActiveCustomSurfaceWidth, ActiveCustomSurfaceHeight,
            ActiveSurfaceFbo};
}

void MakeTargetCurrent(const SurfaceTarget& target) {
    ActiveCustomSurface = target.active;
    ActiveCustomSurfaceBounds = target.bounds;
    ActiveCustomSurfaceWidth = target.width;
    ActiveCustomSurfaceHeight = target.height;
    ActiveSurfaceFbo = target.fbo;
}

// Binds the target that was current before a surface was painted: the
// window normally, the enclosing surface when surfaces are nested.
void RebindTarget(const SurfaceTarget& target) {
    if (target.active && target.fbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
    } else {
        BindWindowFramebuffer();
    }
}

void PaintSurface(CachedSurface& surface, const RectFrame& bounds, const std::function<void()>& draw,
                  const SurfaceTarget& previous) {
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    glViewport(0, 0, surface.pixelWidth, surface.pixelHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    MakeTargetCurrent({true, bounds, surface.pixelWidth, surface.pixelHeight, surface.fbo});
    CurrentActiveProgram = 0;
    Renderer::BeginFrame();
    draw();
    surface.valid = true;
    CurrentActiveProgram = 0;
    MakeTargetCurrent(previous);

    RebindTarget(previous);
    Renderer::BeginFrame();
}

void CompositeSurface(const CachedSurface& surface) {
    float projection[16];
    CurrentProjectionMatrix(projection);
    UseProgramIfNeeded(CompositeProgram);
    glUniformMatrix4fv(CompositeProjLoc, 1, GL_FALSE, projection);
    glUniform2f(CompositePosLoc, surface.bounds.x, surface.bounds.y);
    glUniform2f(CompositeSizeLoc, surface.bounds.width, surface.bounds.height);
    glUniform2f(CompositeUVPosLoc, 0.0f, 0.0f);
    glUniform2f(CompositeUVSizeLoc, 1.0f, 1.0f);
    glBindVertexArray(CompositeVAO);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    // The surface started transparent and was blended into with
    // EnableStandardBlending, so its colour is premultiplied by its alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    EnableStandardBlending();
}

}  // namespace

namespace Renderer {

void RequestRepaint(float seconds) {
    State.needsRepaint = true;
    if (seconds > State.repaintTimer) State.repaintTimer = seconds;
}

void InvalidateAll() {
    InvalidateBackdrop();
    State.needsRepaint = true;
}

void InvalidateLayer(RenderLayer layer) {
    if (layer == RenderLayer::Backdrop) InvalidateBackdrop();
    State.needsRepaint = true;
}

bool ShouldRepaint() {
    if (State.needsRepaint) {
        State.needsRepaint = false;
        return true;
    }
    if (State.repaintTimer > 0.0f) {
        State.repaintTimer -= State.deltaTime;
        return true;
    }
    return false;
}

void CompositeLayers(const Color& clearColor) {
    BindWindowFramebuffer();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    EnableStandardBlending();
    CurrentActiveProgram = 0;
}

void DrawCachedSurface(const std::string& key, const RectFrame& bounds, bool forceRedraw,
                       const std::function<void()>& draw) {
    if (bounds.width <= 0.0f || bounds.height <= 0.0f || !draw) return;
    const SurfaceTarget previous = CurrentTarget();
    CachedSurface& surface = CachedSurfaces[key];

    int pixelWidth = 1, pixelHeight = 1;
    SurfacePixelSize(bounds.width, bounds.height, State.dpiScaleX, State.dpiScaleY, pixelWidth, pixelHeight);
    // Moving a surface does not repaint it; resizing does.
    const bool sizeChanged = std::fabs(surface.bounds.width - bounds.width) > 1e-4f ||
                             std::fabs(surface.bounds.height - bounds.height) > 1e-4f;

    PrepareSurface(surface, pixelWidth, pixelHeight, previous.active ? previous.fbo : 0);
    surface.bounds = bounds;
    if (forceRedraw || !surface.valid || sizeChanged) PaintSurface(surface, bounds, draw, previous);

    if (surface.texture != 0 && surface.bounds.width > 0.0f && surface.bounds.height > 0.0f) {
        CompositeSurface(surface);
    }
    CurrentActiveProgram = 0;
}

void RepaintAllCachedSurfaces() {
    for (auto& entry : CachedSurfaces) entry.second.valid = false;
}

void ReleaseCachedSurface(const std::string& key) {
    auto it = CachedSurfaces.find(key);
    if (it == CachedSurfaces.end()) return;
    if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
    if (it->second.texture) glDeleteTextures(1, &it->second.texture);
    CachedSurfaces.erase(it);
}

}  // namespace Renderer
}  // namespace KAVRYN
