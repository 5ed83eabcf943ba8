#include "support/gl_context.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <thread>

#include "host/glfw_platform_services.h"
#include "input/state.h"

namespace KAVRYN::Testing {

namespace {

// An X server started without -noreset refuses connections for a moment after
// its last client left, which is exactly when the next test opens its window.
// A few spaced retries ride that out instead of failing the test.
GLFWwindow* CreateWindowWithRetries(int width, int height) {
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (glfwInit()) {
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_ALPHA_BITS, 8);
            if (GLFWwindow* window = glfwCreateWindow(width, height, "kavryn-test", nullptr, nullptr)) return window;
            glfwTerminate();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

}  // namespace

HiddenGlWindow::HiddenGlWindow(int width, int height) : width_(width), height_(height) {
    window_ = CreateWindowWithRetries(width, height);
    if (!window_) return;
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);
    InstallPlatformServices(&GlfwPlatformServices::Instance());
    State.screenWidth = static_cast<float>(width);
    State.screenHeight = static_cast<float>(height);
    State.framebufferWidth = static_cast<float>(width);
    State.framebufferHeight = static_cast<float>(height);
    State.dpiScaleX = State.dpiScaleY = 1.0f;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

HiddenGlWindow::~HiddenGlWindow() {
    if (!window_) return;
    InstallPlatformServices(nullptr);
    glfwDestroyWindow(window_);
    glfwTerminate();
}

}  // namespace KAVRYN::Testing
