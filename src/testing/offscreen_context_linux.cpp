/*
 * Creates an OpenGL 3.3 core context on Mesa's surfaceless EGL platform, with a pbuffer as its
 * default framebuffer. Create builds an EglPbufferContext and opens it in a fixed order: extension
 * checks, display, configuration, context, then a first pbuffer made through resize. Resize
 * switches to a new pbuffer only after that pbuffer has been made current. The destructor unbinds
 * the context before it destroys the surface, the context and the display.
 */
#include "testing/offscreen_context.h"

#include <epoxy/egl.h>

namespace KAVRYN {
namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Provided for EGL headers that do not declare the surfaceless platform token.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

class EglPbufferContext final : public OffscreenContext {
public:
    // A display that never initialised means no surface or context was created either, so there is
    // nothing to release.
    ~EglPbufferContext() override {
        if (display_ == EGL_NO_DISPLAY) return;
        // Unbinds first, so the surface and the context are not current while they are destroyed.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }

    bool open(int width, int height, std::string& error) {
        // Client extensions, asked of no display; the EXT entry point works
        // with EGL 1.4 libraries too.
        if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
            !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            error = "EGL without the Mesa surfaceless platform";
            return false;
        }
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Resetting display_ on failure keeps the destructor from terminating a display that never
        // initialised.
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            display_ = EGL_NO_DISPLAY;
            error = "the surfaceless EGL display did not initialise";
            return false;
        }
        if (!chooseConfig() || !eglBindAPI(EGL_OPENGL_API)) {
            error = "no RGBA8 pbuffer configuration for desktop OpenGL";
            return false;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT) {
            error = "EGL refused an OpenGL 3.3 core context";
            return false;
        }
        // The first pbuffer comes from resize, which also makes the new context current.
        if (!resize(width, height)) {
            error = "EGL refused the pbuffer";
            return false;
        }
        return true;
    }

    bool resize(int width, int height) override {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display_, config_, attributes);
        if (surface == EGL_NO_SURFACE) return false;
        // The old surface is kept until the new one is current, so a refused size leaves the
        // previous pbuffer bound and usable.
        if (!eglMakeCurrent(display_, surface, surface, context_)) {
            eglDestroySurface(display_, surface);
            return false;
        }
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        surface_ = surface;
        return true;
    }

private:
    bool chooseConfig() {
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 16, EGL_NONE};
        EGLint count = 0;
        // Asks for one matching configuration and fails when none matches.
        return eglChooseConfig(display_, attributes, &config_, 1, &count) && count == 1;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
};

}  // namespace

// Returns null on any failure; the partly opened object is destroyed here, which releases whatever
// open had already made.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string& error) {
    auto context = std::make_unique<EglPbufferContext>();
    if (!context->open(width, height, error)) return nullptr;
    return context;
}

}  // namespace KAVRYN
