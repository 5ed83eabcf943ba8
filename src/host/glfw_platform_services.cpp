/*
 * Reads and writes the clipboard through whichever GLFW window's context is current on the calling
 * thread, and hands out one process-wide instance.
 */
#include "host/glfw_platform_services.h"

#include <GLFW/glfw3.h>

namespace KAVRYN {

bool GlfwPlatformServices::readClipboard(std::string& out) {
    GLFWwindow* window = glfwGetCurrentContext();
    if (!window) return false;
    const char* content = glfwGetClipboardString(window);
    // A null string from GLFW leaves `out` unchanged and reports false.
    if (!content) return false;
    out = content;
    return true;
}

void GlfwPlatformServices::writeClipboard(const std::string& text) {
    if (GLFWwindow* window = glfwGetCurrentContext()) glfwSetClipboardString(window, text.c_str());
}

GlfwPlatformServices& GlfwPlatformServices::Instance() {
    static GlfwPlatformServices instance;
    return instance;
}

}  // namespace KAVRYN
