#include "testing/offscreen_context.h"

namespace KAVRYN {

// Windows has no surfaceless EGL: the stepped loop uses a hidden window.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(int, int, std::string& error) {
    error = "no surfaceless EGL on this platform";
    return nullptr;
}

}  // namespace KAVRYN
