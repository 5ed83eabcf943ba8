/*
 * Reports the back-buffer age on Linux by asking whichever window system created the window's
 * context. EGL contexts query EGL_BUFFER_AGE_EXT on the window's surface; all others query
 * GLX_BACK_BUFFER_AGE_EXT on its GLX drawable. A missing display, surface or extension yields 0.
 */
#include "host/buffer_age.h"

// libepoxy's headers first: they stand in for GL/glx.h and EGL/egl.h, which
// glfw3native.h would include.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace KAVRYN {

namespace {

int GlxAge(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const GLXWindow drawable = glfwGetGLXWindow(window);
    if (display == nullptr || drawable == None) return 0;
    if (!epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_buffer_age")) return 0;
    unsigned int age = 0;
    glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
    return static_cast<int>(age);
}

int EglAge(GLFWwindow* window) {
    const EGLDisplay display = glfwGetEGLDisplay();
    const EGLSurface surface = glfwGetEGLSurface(window);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return 0;
    if (!epoxy_has_egl_extension(display, "EGL_EXT_buffer_age")) return 0;
    EGLint age = 0;
    // A failed query returns 0, so the caller treats the buffer as unknown.
    if (!eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age)) return 0;
    return age;
}

}  // namespace

int BackBufferAge(GLFWwindow* window) {
    if (window == nullptr) return 0;
    // Only an EGL-created context takes the EGL path; any other creation API, the native default
    // included, is sent to GLX.
    if (glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API) == GLFW_EGL_CONTEXT_API) return EglAge(window);
    return GlxAge(window);
}

}  // namespace KAVRYN
