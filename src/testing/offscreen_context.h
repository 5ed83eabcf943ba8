// An OpenGL 3.3 context that needs no window system: Mesa's surfaceless EGL
// platform with a pbuffer as the default framebuffer (framebuffer 0), so the
// renderer draws into it exactly as into a window. Used by the stepped test
// loop; absent (Create returns false) where the platform has no such EGL.
#pragma once

#include <memory>
#include <string>

namespace KAVRYN {

class OffscreenContext {
public:
    // A current context with a width x height pbuffer (device pixels), or null
    // with the reason in `error`.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string& error);
    virtual ~OffscreenContext() = default;
    // Replaces the pbuffer by one of the new size and makes it current; the
    // context and every GL object stay. False when EGL refuses the size.
    virtual bool resize(int width, int height) = 0;
};

}  // namespace KAVRYN
