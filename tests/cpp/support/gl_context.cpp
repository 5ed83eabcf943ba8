#include "support/gl_context.h"

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "host/state.h"

namespace KAVRYN::Testing {

HiddenGlWindow::HiddenGlWindow(int width, int height) : width_(width), height_(height) {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    window_ = glfwCreateWindow(width, height, "kavryn-test", nullptr, nullptr);
    if (!window_) {
        glfwTerminate();
        return;
    }
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(0);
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
    glfwDestroyWindow(window_);
    glfwTerminate();
}

}  // namespace KAVRYN::Testing
