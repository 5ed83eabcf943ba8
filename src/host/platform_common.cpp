// The window icon: the same search on every platform.
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "host/platform.h"
#include "renderer/image_file.h"
#include "renderer/svg.h"
#include "resources/resource_path.h"

namespace KAVRYN {

namespace {

const char* const kFallbackIconPaths[] = {"docs/icon.svg", "docs/icon.png", "icon.svg", "icon.png"};
constexpr int kSvgIconSize = 256;

bool SetIcon(GLFWwindow* window, int width, int height, unsigned char* pixels) {
    GLFWimage image{width, height, pixels};
    glfwSetWindowIcon(window, 1, &image);
    return true;
}

// An SVG that fails to rasterise is not decoded as a raster image: the
// caller moves on to the next candidate.
bool TrySvgIcon(GLFWwindow* window, const std::string& path) {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!RasterizeSvgFile(path, kSvgIconSize, kSvgIconSize, false, pixels, width, height)) return false;
    if (pixels.empty() || width <= 0 || height <= 0) return false;
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return false;
    return SetIcon(window, width, height, pixels.data());
}

bool TryRasterIcon(GLFWwindow* window, const std::string& path) {
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    return DecodeImageFile(path, pixels, width, height) && SetIcon(window, width, height, pixels.data());
}

// An SVG icon shipped with a PNG of the same name beside it is shown from
// the PNG: decoding it needs no SVG library at start-up.
bool TryIcon(GLFWwindow* window, const std::string& path) {
    const std::string resolved = ResolveImagePath(path);
    if (resolved.empty()) return false;
    if (resolved.size() > 3 && HasSvgExtension(resolved)) {
        const std::string png = resolved.substr(0, resolved.size() - 4) + ".png";
        return TryRasterIcon(window, png) || TrySvgIcon(window, resolved);
    }
    return TryRasterIcon(window, resolved);
}

}  // namespace

bool ApplyDefaultWindowIcon(GLFWwindow* window, const std::string& preferredPath) {
    if (!window) return false;
    if (TryIcon(window, preferredPath)) return true;
    for (const char* path : kFallbackIconPaths) {
        if (TryIcon(window, path)) return true;
    }
    return false;
}

}  // namespace KAVRYN
