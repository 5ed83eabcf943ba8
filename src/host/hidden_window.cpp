/*
 * Opens a GLFW window, makes its context current and registers it as the active window state;
 * close() undoes all three and shuts GLFW down, and readMetrics and resize use the handle
 * unchecked, so they need a successful open first.
 */
#include "host/hidden_window.h"

#include <GLFW/glfw3.h>

#include "host/window_setup.h"

namespace KAVRYN {

bool HiddenWindow::open(const DslAppConfig& config, std::string& error) {
    if (!glfwInit()) {
        error = "no offscreen OpenGL context and no display for a hidden window";
        return false;
    }
    // Hints apply only to windows created after them, so they must come before glfwCreateWindow.
    ApplyWindowHints();
    window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
    if (!window_) {
        // A failed open shuts GLFW down again, so nothing stays initialised.
        glfwTerminate();
        error = "the hidden window could not be created";
        return false;
    }
    ActiveDslWindowState().window = window_;
    glfwMakeContextCurrent(window_);
    return true;
}

void HiddenWindow::close() {
    // Closing twice, or without a successful open, does nothing; the destructor relies on this.
    if (!window_) return;
    ActiveDslWindowState().window = nullptr;
    glfwDestroyWindow(window_);
    glfwTerminate();
    window_ = nullptr;
}

void HiddenWindow::readMetrics(WindowMetrics& metrics) const {
    glfwGetWindowContentScale(window_, &metrics.contentScaleX, &metrics.contentScaleY);
    glfwGetFramebufferSize(window_, &metrics.fbWidth, &metrics.fbHeight);
    glfwGetWindowSize(window_, &metrics.windowWidth, &metrics.windowHeight);
}

void HiddenWindow::resize(int width, int height) {
    glfwSetWindowSize(window_, width, height);
    glfwPollEvents();  // the server confirms the size; a hidden window gets no input
}

}  // namespace KAVRYN
