// Counts the GL calls the renderer makes: draw calls, texture binds, textures
// (re)specified, changes of the framebuffer drawn into, pixel read-backs, the offscreen framebuffers
// cleared (a cached surface is cleared when it is painted) and those copied to
// another by a blit (the window's picture). libepoxy calls GL through global function pointers, so the
// counter points them at wrappers while it lives and restores them after.
// Header-only: used by tests and benchmarks alike.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <set>

namespace KAVRYN::Testing {

class GlCallCounter {
public:
    GlCallCounter() {
        // The pointers start at resolver stubs that overwrite them on first
        // use: resolve every one before taking it over.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDrawArrays(GL_TRIANGLES, 0, 0);
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glClear(0);
        glBlitFramebuffer(0, 0, 0, 0, 0, 0, 0, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        realTexImage2D_ = epoxy_glTexImage2D;
        Self() = this;
        bound_ = readBound_ = static_cast<GLuint>(framebuffer);
        realDrawArrays_ = epoxy_glDrawArrays;
        realBindTexture_ = epoxy_glBindTexture;
        realBindFramebuffer_ = epoxy_glBindFramebuffer;
        realClear_ = epoxy_glClear;
        realBlit_ = epoxy_glBlitFramebuffer;
        realReadPixels_ = epoxy_glReadPixels;
        epoxy_glBlitFramebuffer = &Blit;
        epoxy_glReadPixels = &ReadPixels;
        epoxy_glTexImage2D = &TexImage2D;
        epoxy_glDrawArrays = &DrawArrays;
        epoxy_glBindTexture = &BindTexture;
        epoxy_glBindFramebuffer = &BindFramebuffer;
        epoxy_glClear = &Clear;
    }
    ~GlCallCounter() {
        epoxy_glDrawArrays = realDrawArrays_;
        epoxy_glBindTexture = realBindTexture_;
        epoxy_glBindFramebuffer = realBindFramebuffer_;
        epoxy_glClear = realClear_;
        epoxy_glBlitFramebuffer = realBlit_;
        epoxy_glReadPixels = realReadPixels_;
        epoxy_glTexImage2D = realTexImage2D_;
        Self() = nullptr;
    }
    GlCallCounter(const GlCallCounter&) = delete;
    GlCallCounter& operator=(const GlCallCounter&) = delete;

    void reset() {
        drawCalls = 0;
        textureBinds = 0;
        framebufferSwitches = 0;
        readPixels = 0;
        texImages = 0;
        clearedFramebuffers.clear();
        blitSources.clear();
    }

    // Offscreen framebuffers cleared that are not blit sources: the cached
    // surfaces painted.
    std::size_t surfacesPainted() const {
        std::size_t n = 0;
        for (GLuint fbo : clearedFramebuffers) n += blitSources.count(fbo) == 0 ? 1 : 0;
        return n;
    }

    int drawCalls = 0;
    int textureBinds = 0;
    int framebufferSwitches = 0;  // binds that changed the framebuffer drawn into
    int readPixels = 0;
    int texImages = 0;  // glTexImage2D: storage (re)specified
    std::set<GLuint> clearedFramebuffers;  // other than the default one
    std::set<GLuint> blitSources;

private:
    static GlCallCounter*& Self() {
        static GlCallCounter* self = nullptr;
        return self;
    }
    static void GLAPIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count) {
        ++Self()->drawCalls;
        Self()->realDrawArrays_(mode, first, count);
    }
    static void GLAPIENTRY BindTexture(GLenum target, GLuint texture) {
        ++Self()->textureBinds;
        Self()->realBindTexture_(target, texture);
    }
    static void GLAPIENTRY BindFramebuffer(GLenum target, GLuint framebuffer) {
        if (target == GL_FRAMEBUFFER || target == GL_DRAW_FRAMEBUFFER) {
            if (Self()->bound_ != framebuffer) ++Self()->framebufferSwitches;
            Self()->bound_ = framebuffer;
        }
        if (target == GL_FRAMEBUFFER || target == GL_READ_FRAMEBUFFER) Self()->readBound_ = framebuffer;
        Self()->realBindFramebuffer_(target, framebuffer);
    }
    static void GLAPIENTRY Clear(GLbitfield mask) {
        if (Self()->bound_ != 0) Self()->clearedFramebuffers.insert(Self()->bound_);
        Self()->realClear_(mask);
    }

    static void GLAPIENTRY Blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                                GLint dy1, GLbitfield mask, GLenum filter) {
        Self()->blitSources.insert(Self()->readBound_);
        Self()->realBlit_(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }

    static void GLAPIENTRY ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                      void* pixels) {
        ++Self()->readPixels;
        Self()->realReadPixels_(x, y, width, height, format, type, pixels);
    }

    static void GLAPIENTRY TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                      GLint border, GLenum format, GLenum type, const void* pixels) {
        ++Self()->texImages;
        Self()->realTexImage2D_(target, level, internalFormat, width, height, border, format, type, pixels);
    }

    GLuint bound_ = 0, readBound_ = 0;
    PFNGLDRAWARRAYSPROC realDrawArrays_ = nullptr;
    PFNGLBINDTEXTUREPROC realBindTexture_ = nullptr;
    PFNGLBINDFRAMEBUFFERPROC realBindFramebuffer_ = nullptr;
    PFNGLCLEARPROC realClear_ = nullptr;
    PFNGLBLITFRAMEBUFFERPROC realBlit_ = nullptr;
    PFNGLREADPIXELSPROC realReadPixels_ = nullptr;
    PFNGLTEXIMAGE2DPROC realTexImage2D_ = nullptr;
};

}  // namespace KAVRYN::Testing
